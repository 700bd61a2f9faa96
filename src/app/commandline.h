#pragma once
// The program's command line. Without options the program runs the test and writes nothing;
// --results keeps a record of every test, --rater gives a rater's form of the test, --report
// makes the report and ends.

#include <QString>
#include <QStringList>

struct CommandLine
{
    enum Mode { Test, Report, Help, Version, Refused };
    Mode mode = Test;
    QString resultsFolder; // --results: empty when no record is kept
    // The form of the test as the record names it: "self", or with --rater the rater's relation
    // to the rated manager ("subordinate", "peer", "superior").
    QString form = QStringLiteral("self");
    QString reportFolder; // --report
    QString outFolder; // --out, or the report folder
    QString message; // the help, the version, or why the command line was refused
};

// Exit codes, for the operator's scripts.
enum ExitCode {
    ExitReportIncomplete = 1, // a file of the report could not be written
    ExitRefused = 2, // the command line or a folder it names was refused; nothing was touched
    ExitRecordLost = 3, // a test's record could not be written whole
};

// arguments as the program got them, the program's own name first. Qt's own options
// (-platform, -display, -style, ...) are left to the application object.
CommandLine parseCommandLine(const QStringList &arguments);

// Why folder cannot take the record of a test; empty if it can.
QString resultsFolderProblem(const QString &folder);
// Why the report cannot be made from folder into outFolder (which is made if missing).
QString reportFoldersProblem(const QString &folder, const QString &outFolder);
