#include "workstation.h"

#include "nullworkstation.h"

#ifdef QIRNWOSK_HAVE_X11
#include "x11/x11workstation.h"
#endif

#include <QGuiApplication>

namespace Platform {

#ifdef Q_OS_WIN
std::unique_ptr<Workstation> createWin32Workstation(); // win32workstation.cpp
#endif

std::unique_ptr<Workstation> createWorkstation()
{
#ifdef Q_OS_WIN
    if (QGuiApplication::platformName() == QLatin1String("windows"))
        return createWin32Workstation();
#endif
#ifdef QIRNWOSK_HAVE_X11
    if (auto x11 = createX11Workstation())
        return x11;
#endif
    return std::make_unique<NullWorkstation>();
}

} // namespace Platform
