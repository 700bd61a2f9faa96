/*
 * Tries the long path in the ANSI code page first and falls back to the short name, which must
 * pass the same test. A conversion counts only if it turns back into the same text.
 */
#include "narrowpath.h"

#include <QDir>

#include <windows.h>

#include <string>

namespace {

// The path in the ANSI code page, if every character of it is there.
QByteArray inAnsiPage(const QString &path)
{
    const QByteArray narrow = path.toLocal8Bit();
    return QString::fromLocal8Bit(narrow) == path ? narrow : QByteArray();
}

} // namespace

QByteArray narrowFolderPath(const QString &folder)
{
    const QString path = QDir::toNativeSeparators(QDir(folder).absolutePath());
    if (const QByteArray narrow = inAnsiPage(path); !narrow.isEmpty())
        return narrow;
    const std::wstring wide = path.toStdWString();
    // With no buffer the call returns the size needed, terminator included.
    const DWORD length = GetShortPathNameW(wide.c_str(), nullptr, 0);
    if (length == 0)
        return {};
    std::wstring shortPath(length, L'\0');
    const DWORD written = GetShortPathNameW(wide.c_str(), shortPath.data(), length);
    // On success the count leaves the terminator out, so it is below length.
    if (written == 0 || written >= length)
        return {};
    shortPath.resize(written);
    return inAnsiPage(QString::fromStdWString(shortPath));
}
