#include "x11keyboard.h"

#include <cstdio> // XKBrules.h needs FILE
#include <cstdlib>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XKBrules.h>

namespace Platform {
namespace {

constexpr const char *XkbBaseDirectory = "/usr/share/X11/xkb";

std::string taken(char *text)
{
    std::string copy = text ? text : "";
    std::free(text);
    return copy;
}

char *orNull(const std::string &text)
{
    return text.empty() ? nullptr : const_cast<char *>(text.c_str());
}

bool hasXkb(Display *display)
{
    int opcode = 0;
    int event = 0;
    int error = 0;
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    return XkbQueryExtension(display, &opcode, &event, &error, &major, &minor);
}

void freeComponentNames(XkbComponentNamesRec &names)
{
    for (char *name : {names.keymap, names.keycodes, names.types, names.compat, names.symbols,
                       names.geometry})
        std::free(name);
}

} // namespace

std::optional<SavedKeyboard> readKeyboard(Display *display)
{
    if (!hasXkb(display))
        return std::nullopt;
    char *rulesFile = nullptr;
    XkbRF_VarDefsRec names = {};
    if (!XkbRF_GetNamesProp(display, &rulesFile, &names)) {
        std::free(rulesFile);
        return std::nullopt;
    }
    SavedKeyboard keyboard;
    keyboard.rules = taken(rulesFile);
    keyboard.model = taken(names.model);
    keyboard.layout = taken(names.layout);
    keyboard.variant = taken(names.variant);
    keyboard.options = taken(names.options);
    std::free(names.extra_names);
    if (keyboard.rules.empty())
        return std::nullopt;
    XkbStateRec state = {};
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success)
        return std::nullopt;
    keyboard.group = state.locked_group;
    return keyboard;
}

bool loadKeymap(Display *display, const SavedKeyboard &names)
{
    const std::string rulesPath = names.rules.find('/') == std::string::npos
        ? std::string(XkbBaseDirectory) + "/rules/" + names.rules
        : names.rules;
    XkbRF_RulesPtr rules = XkbRF_Load(const_cast<char *>(rulesPath.c_str()),
                                      const_cast<char *>("C"), False, True);
    if (!rules)
        return false;

    XkbRF_VarDefsRec defs = {};
    defs.model = orNull(names.model);
    defs.layout = orNull(names.layout);
    defs.variant = orNull(names.variant);
    defs.options = orNull(names.options);
    XkbComponentNamesRec components = {};
    const bool resolved = XkbRF_GetComponents(rules, &defs, &components);
    XkbRF_Free(rules, True);
    if (!resolved) {
        freeComponentNames(components);
        return false;
    }

    // The server compiles the keymap; the geometry is left out, nobody looks at it.
    const unsigned int wanted = XkbGBN_AllComponentsMask & ~XkbGBN_GeometryMask;
    XkbDescPtr keymap = XkbGetKeyboardByName(display, XkbUseCoreKbd, &components, wanted,
                                             wanted, True);
    freeComponentNames(components);
    if (!keymap)
        return false;
    XkbFreeKeyboard(keymap, XkbAllComponentsMask, True);

    XkbRF_SetNamesProp(display, const_cast<char *>(names.rules.c_str()), &defs);
    XSync(display, False);
    return true;
}

void lockGroup(Display *display, int group)
{
    XkbLockGroup(display, XkbUseCoreKbd, static_cast<unsigned int>(group));
    XSync(display, False);
}

void restoreKeyboard(Display *display, const SavedKeyboard &saved)
{
    const auto current = readKeyboard(display);
    if (!current)
        return;
    if (!current->sameNames(saved) && !loadKeymap(display, saved))
        return;
    lockGroup(display, saved.group);
}

} // namespace Platform
