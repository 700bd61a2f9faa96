// For the system tests: prints the keyboard's locked group on $DISPLAY, or locks the group
// given ("xkbgroup 1"), or prints what key KEYCODE types now, unshifted ("xkbgroup --types 24":
// "q", "Cyrillic_shorti"), whatever the rules names say. Exit code 1 without a display or XKB.

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char *argv[])
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    int status = 0;
    if (argc > 2 && std::strcmp(argv[1], "--types") == 0) {
        XkbStateRec state = {};
        status = XkbGetState(display, XkbUseCoreKbd, &state) == Success ? 0 : 1;
        if (status == 0) {
            const KeySym sym = XkbKeycodeToKeysym(display, KeyCode(std::atoi(argv[2])),
                                                  state.group, 0);
            const char *name = XKeysymToString(sym);
            std::printf("%s\n", name ? name : "none");
        }
    } else if (argc > 1) {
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
