// For the system tests: prints the keyboard's locked group on $DISPLAY, or locks the group
// given ("xkbgroup 1"). Exit code 1 without a display or XKB.

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    int status = 0;
    if (argc > 1) {
        status = XkbLockGroup(display, XkbUseCoreKbd, unsigned(std::atoi(argv[1]))) ? 0 : 1;
        XSync(display, False);
    } else {
        XkbStateRec state = {};
        status = XkbGetState(display, XkbUseCoreKbd, &state) == Success ? 0 : 1;
        if (status == 0)
            std::printf("%d\n", state.locked_group);
    }
    XCloseDisplay(display);
    return status;
}
