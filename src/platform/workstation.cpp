/*
 * Picks what stands behind the calls of workstation.h: the build decides which systems can be
 * used, and createWorkstation() and publishMainWindow() also go by the platform name Qt reports.
 * The two questions asked at the start, before there need be an application object, go by the
 * build alone and answer false where nothing implements them.
 */
#include "workstation.h"

#include "nullworkstation.h"

#ifdef QIRNWOSK_HAVE_X11
#include "x11/singleinstance.h"
#include "x11/x11workstation.h"
#endif

#include <QGuiApplication>
#include <QWidget>

namespace Platform {

#ifdef Q_OS_WIN
std::unique_ptr<Workstation> createWin32Workstation(); // win32workstation.cpp
bool handOverOnWindows();
bool runAsWatcherOnWindows();
#endif

std::unique_ptr<Workstation> createWorkstation()
{
#ifdef Q_OS_WIN
    if (QGuiApplication::platformName() == QLatin1String("windows"))
        return createWin32Workstation();
#endif
#ifdef QIRNWOSK_HAVE_X11
    // A null result is no error here: the choice then falls through to NullWorkstation, so the
    // caller gets an object in either case.
    if (auto x11 = createX11Workstation())
        return x11;
#endif
    return std::make_unique<NullWorkstation>();
}

bool handOverToRunningInstance()
{
#ifdef Q_OS_WIN
    return handOverOnWindows();
#elif defined(QIRNWOSK_HAVE_X11)
    return handOverOnX11();
#else
    return false;
#endif
}

bool runAsWatcher()
{
#ifdef Q_OS_WIN
    return runAsWatcherOnWindows();
#else
    return false;
#endif
}

void publishMainWindow([[maybe_unused]] QWidget *window)
{
#ifdef QIRNWOSK_HAVE_X11
    // Windows finds the window by its caption.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        publishMainWindowOnX11(window->winId());
        // Withdrawn as the program begins to end, before it gives the workstation back.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, window,
                         [] { publishMainWindowOnX11(0); });
        // The connection above has the window as its context and lapses with it, so a window
        // destroyed before the quit is withdrawn here.
        QObject::connect(window, &QObject::destroyed, [] { publishMainWindowOnX11(0); });
    }
#endif
}

} // namespace Platform
