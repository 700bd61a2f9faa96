#include "reportfonts.h"

#include <QFontDatabase>
#include <QStringList>

bool loadReportFonts()
{
    // From the program's resources rather than files beside it: the two faces add a quarter of a
    // megabyte to the program, nothing has to be found at run time, and no other copy of the
    // family (an older or newer Liberation, or none at all) can take their place.
    static const bool loaded = [] {
        bool all = true;
        for (const char *face : {":/reportfonts/LiberationSans-Regular.ttf", ":/reportfonts/LiberationSans-Bold.ttf"})
            all = QFontDatabase::addApplicationFont(QString::fromLatin1(face)) >= 0 && all;
        return all;
    }();
    return loaded;
}
