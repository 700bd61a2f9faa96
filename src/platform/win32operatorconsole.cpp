#include "operatorconsole.h"

#include <windows.h>
#include <shellapi.h>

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

void tellOperator(const QString &text, OperatorMessage kind)
{
    // A windowed program has no console of its own; started from one, it writes there.
    static const bool console = AttachConsole(ATTACH_PARENT_PROCESS) != 0;
    const QString line = text.endsWith(QLatin1Char('\n')) ? text : text + QLatin1Char('\n');
    if (console) {
        const HANDLE stream = GetStdHandle(kind == OperatorMessage::Problem ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
        DWORD written = 0;
        const std::wstring wide = line.toStdWString();
        if (WriteConsoleW(stream, wide.c_str(), DWORD(wide.size()), &written, nullptr))
            return;
        const QByteArray bytes = line.toUtf8(); // redirected to a file
        if (WriteFile(stream, bytes.constData(), DWORD(bytes.size()), &written, nullptr))
            return;
    }
    MessageBoxW(nullptr, text.toStdWString().c_str(), L"QIRN-WOSK",
                MB_OK | (kind == OperatorMessage::Problem ? MB_ICONWARNING : MB_ICONINFORMATION));
}

// Without a console tellOperator has shown its box already.
void showProblemWithoutTerminal(int, char *[], const QString &) {}

void prepareWindowlessProcess(const QString &) {}

} // namespace Platform
