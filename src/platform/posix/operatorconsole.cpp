/*
 * Reads the arguments and prints messages in the locale's encoding, and sets up processes that
 * have no terminal or no window. The two functions for those work before the application object of
 * the run exists: one makes a short-lived application of its own for a message box, the other sets
 * environment variables that Qt reads later.
 */
#include "operatorconsole.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

QStringList commandLineArguments(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

void tellOperator(const QString &text, OperatorMessage kind)
{
    std::FILE *stream = kind == OperatorMessage::Problem ? stderr : stdout;
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    if (!text.endsWith(QLatin1Char('\n')))
        std::fputc('\n', stream);
    std::fflush(stream);
}

void showProblemWithoutTerminal(int argc, char *argv[], const QString &text)
{
    // One stream on a terminal is enough: with only the output redirected, the operator is still
    // taken to have a terminal.
    if (isatty(STDIN_FILENO) || isatty(STDOUT_FILENO) || isatty(STDERR_FILENO))
        return;
    const char *x11 = std::getenv("DISPLAY"), *wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland))
        return; // Qt would end the program for want of a display
    // Lives only in this function, so the box is closed and the application gone on return. Qt
    // keeps a reference to argc, which as a parameter outlives it.
    QApplication app(argc, argv);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("QIRN-WOSK"), text.trimmed(), QMessageBox::Ok);
    box.exec();
}

void prepareWindowlessProcess(const QString &outFolder)
{
    // Replaces a value already set, unlike the runtime folder below, which is left alone when it
    // is not empty.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    // Qt only looks into the folder; it wants it the user's own and closed to others.
    const auto fit = [](const QByteArray &path) {
        struct stat info = {};
        // The permission bits must be exactly 0700: a folder of mode 0755 is refused even when the
        // user owns it.
        return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid()
               && (info.st_mode & 0777) == 0700;
    };
    const QByteArray session = "/run/user/" + QByteArray::number(::getuid());
    const QByteArray out = QFile::encodeName(QDir(outFolder).absolutePath());
    // The session's folder is tried first; if neither fits, the variable stays as it was.
    for (const QByteArray &folder : {session, out}) {
        if (fit(folder)) {
            setenv("XDG_RUNTIME_DIR", folder.constData(), 1);
            return;
        }
    }
}

// Does nothing here, so the caller goes on to its ordinary exit.
void endWindowlessProcess(int) {}

} // namespace Platform
