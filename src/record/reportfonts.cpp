#include "reportfonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QStringList>

bool loadReportFonts()
{
    // Files, not resources built into the program: the faces are under their own licence (the
    // GPL with its font exception), which files beside the program keep apart from it, and a
    // user may replace them. The Windows packages carry them in fonts\ beside the program; on
    // Linux they are the system's, from the same Debian package (QIRNWOSK_REPORT_FONTS).
    static const bool loaded = [] {
        const QDir folder(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(QIRNWOSK_REPORT_FONTS)));
        bool all = true;
        for (const char *face : {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf"})
            all = QFontDatabase::addApplicationFont(folder.filePath(QLatin1String(face))) >= 0 && all;
        return all;
    }();
    return loaded;
}
