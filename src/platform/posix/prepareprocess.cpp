#include "workstation.h"

#include <QtGlobal>

#ifdef QIRNWOSK_HAVE_X11
#include "posix/guardian.h"
#include "x11/abandonedworkstation.h"
#endif

#ifdef QIRNWOSK_FONTCONFIG
#include <fontconfig/fontconfig.h>

#include <thread>
#endif

namespace Platform {

#ifdef QIRNWOSK_FONTCONFIG
namespace {

// fontconfig parses its configuration files and reads its caches the first time anything asks
// for a font: milliseconds the first window waits for. Done on a thread of its own while the
// application object connects to the display, it is ready when the window is built.
struct FontConfiguration
{
    std::thread reader;
    ~FontConfiguration() { finish(); }
    void finish()
    {
        if (reader.joinable())
            reader.join();
    }
};

FontConfiguration &fontConfiguration()
{
    static FontConfiguration configuration;
    return configuration;
}

} // namespace
#endif

void prepareProcess()
{
#ifdef QIRNWOSK_HAVE_X11
    // In a Wayland session with XWayland the program is an X client unless told otherwise: there
    // it can switch and hold the layout, cover the panel and give all back, none of which a
    // Wayland client may do. (setenv while the process has one thread.)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
        && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // Forked now, while the process has one thread and no X connection: the copy starts clean.
    Guardian::start(&restoreAbandonedWorkstation);
#endif
#ifdef QIRNWOSK_FONTCONFIG
    fontConfiguration().reader = std::thread([] { FcInit(); });
#endif
}

void finishPreparation()
{
#ifdef QIRNWOSK_FONTCONFIG
    fontConfiguration().finish();
#endif
}

} // namespace Platform
