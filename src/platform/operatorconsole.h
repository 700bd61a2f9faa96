#pragma once
// What the program says to the operator outside its window: help, the version, a refused
// command line, warnings, a record that could not be written. A console where there is one;
// on Windows, without one, a message box.

#include <QString>
#include <QStringList>

namespace Platform {

// The program's arguments as the operator typed them, whatever the system's code page.
QStringList commandLineArguments(int argc, char *argv[]);

enum class OperatorMessage { Information, Problem };

void tellOperator(const QString &text, OperatorMessage kind);

// A problem that stops a start from the desktop's menu, where nobody reads what is printed:
// shown in a message box too when the program has no terminal (and a display to show it on).
// Call after tellOperator, before any application object exists.
void showProblemWithoutTerminal(int argc, char *argv[], const QString &text);

// Before the application object of a run that shows no window at all (the report): the display
// is never opened, so none need be there; and without a runtime folder of the session (cron,
// ssh) Qt is given an owner-only one that exists, the session's or outFolder, so that it makes
// none of its own outside outFolder.
void prepareWindowlessProcess(const QString &outFolder);
// Last thing in such a run, once its files are closed and its messages given: may end the
// process there with exitCode, or return.
void endWindowlessProcess(int exitCode);

} // namespace Platform
