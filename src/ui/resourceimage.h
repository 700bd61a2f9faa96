#pragma once
// The program's own images, read by the format their file name gives. Left to guess, Qt first
// loads every image-format plugin installed (SVG, JPEG, ...) to ask each whether it reads the
// file: several milliseconds and a few libraries at start-up for images it reads itself.

#include <QFileInfo>
#include <QImage>
#include <QImageReader>

inline QImage readResourceImage(const QString &path)
{
    QImageReader reader(path, QFileInfo(path).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}
