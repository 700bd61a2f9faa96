#include "operatorconsole.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

namespace Platform {

QStringList commandLineArguments(int, char *[])
{
    // argv is in the ANSI code page: a folder named in another script would not survive it.
    QStringList arguments;
    int count = 0;
    if (LPWSTR *wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i)
            arguments << QString::fromWCharArray(wide[i]);
        LocalFree(wide);
    }
    return arguments;
}

namespace {

// A console takes the text as it is; a file or a pipe gets UTF-8 with Windows line ends, as a
// script on Windows reads it.
bool writeTo(HANDLE stream, const QString &line)
{
    DWORD mode = 0;
    DWORD written = 0;
    if (GetConsoleMode(stream, &mode)) {
        const std::wstring wide = line.toStdWString();
        return WriteConsoleW(stream, wide.c_str(), DWORD(wide.size()), &written, nullptr) != 0;
    }
    QString crlf = line;
    crlf.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    const QByteArray bytes = crlf.toUtf8();
    return WriteFile(stream, bytes.constData(), DWORD(bytes.size()), &written, nullptr) && written == DWORD(bytes.size());
}

// The stream the program was started with: a file or a pipe a script redirected it to, or the
// console of a console program that started this one. A program started from Explorer or a
// shortcut has none, or a handle that leads nowhere.
HANDLE givenStream(DWORD which)
{
    const HANDLE stream = GetStdHandle(which);
    if (stream == nullptr || stream == INVALID_HANDLE_VALUE)
        return nullptr;
    switch (GetFileType(stream)) {
    case FILE_TYPE_DISK:
    case FILE_TYPE_PIPE:
    case FILE_TYPE_CHAR:
        return stream;
    default:
        return nullptr;
    }
}

// A windowed program gets no console of its own, nor a cmd window's handles unless they were
// redirected; it may still write to the console of the program that started it.
HANDLE parentConsole()
{
    static const HANDLE console = [] {
        if (!AttachConsole(ATTACH_PARENT_PROCESS))
            return INVALID_HANDLE_VALUE;
        return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    }();
    return console;
}

} // namespace

void tellOperator(const QString &text, OperatorMessage kind)
{
    const QString line = text.endsWith(QLatin1Char('\n')) ? text : text + QLatin1Char('\n');
    const HANDLE given = givenStream(kind == OperatorMessage::Problem ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (given && writeTo(given, line))
        return;
    const HANDLE console = parentConsole();
    if (console != INVALID_HANDLE_VALUE && writeTo(console, line))
        return;
    // Nobody would read a stream: started from Explorer or a shortcut.
    MessageBoxW(nullptr, text.toStdWString().c_str(), L"QIRN-WOSK",
                MB_OK | (kind == OperatorMessage::Problem ? MB_ICONWARNING : MB_ICONINFORMATION));
}

// Without a console tellOperator has shown its box already.
void showProblemWithoutTerminal(int, char *[], const QString &) {}

void prepareWindowlessProcess(const QString &)
{
    // The report's PDFs are laid out with FreeType, as on Linux: Windows' own font engine rounds
    // every advance to a whole pixel of the page and would break lines elsewhere.
    qputenv("QT_QPA_PLATFORM", "windows:fontengine=freetype");
}

void endWindowlessProcess(int exitCode)
{
    // Everything is written, closed and told. The teardown of Qt's FreeType engine, once the
    // profiles have been drawn, was seen to wait for ever under wine; it has nothing left to save.
    TerminateProcess(GetCurrentProcess(), UINT(exitCode));
}

} // namespace Platform
