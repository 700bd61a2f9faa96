#pragma once
// The path of an existing folder in the form the C runtime's fopen() takes, for a library that
// opens its files itself (the spreadsheet writer): the file system's bytes on Linux; on Windows
// the ANSI code page, or the folder's short name where its long one does not fit that page.

#include <QByteArray>
#include <QString>

// Empty if the folder cannot be named that way.
QByteArray narrowFolderPath(const QString &folder);
