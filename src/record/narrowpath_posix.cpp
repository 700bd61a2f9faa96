/*
 * Makes the folder's path absolute and encodes it as Qt names files.
 */
#include "narrowpath.h"

#include <QDir>
#include <QFile>

QByteArray narrowFolderPath(const QString &folder)
{
    return QFile::encodeName(QDir(folder).absolutePath());
}
