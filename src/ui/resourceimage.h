#pragma once
// The program's own images, read by the format their file name gives. Left to guess, Qt first
// loads every image-format plugin installed (SVG, JPEG, ...) to ask each whether it reads the
// file: several milliseconds and a few libraries at start-up for images it reads itself.

#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

inline QImage readResourceImage(const QString &path)
{
    QImageReader reader(path, QFileInfo(path).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// The program's icon, shown by each of its windows.
inline QIcon programIcon()
{
    return QIcon(QPixmap::fromImage(readResourceImage(QStringLiteral(":/images/mainicon.png"))));
}
