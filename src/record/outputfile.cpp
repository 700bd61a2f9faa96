/*
 * Passes report data to the durable file writer and prepares the folder it goes into. Both
 * functions return false with a text in error, which must not be null.
 */
#include "outputfile.h"

#include "durablefile.h"
#include "operatortext.h"

#include <QDir>
#include <QFileInfo>

bool writeOutputFile(const QString &folder, const QString &name, const QByteArray &data, QString *error)
{
    std::string reason;
    if (replaceFileDurably(QDir::toNativeSeparators(folder).toStdString(), name.toStdString(), data.constData(),
                           std::size_t(data.size()), &reason))
        return true;
    *error = QString::fromStdString(reason);
    return false;
}

bool makeOwnerOnlyFolder(const QString &folder, QString *error)
{
    const QString absolute = QDir::cleanPath(QDir(folder).absolutePath());
    QStringList missing;
    // Climbs to the nearest existing parent. With only /a there, /a/b/c gives the list /a/b,
    // /a/b/c, parents first.
    for (QString path = absolute; !QFileInfo::exists(path); path = QFileInfo(path).path()) {
        if (path == QFileInfo(path).path())
            break; // the root
        missing.prepend(path);
    }
    for (const QString &path : std::as_const(missing)) {
        // A failed mkdir is accepted if the folder is there by now, as when another process made
        // it.
        if (!QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) && !QFileInfo(path).isDir()) {
            *error = operatorText("the folder \"%1\" cannot be made", "папку «%1» нельзя создать")
                         .arg(QDir::toNativeSeparators(path));
            return false;
        }
    }
    return true;
}
