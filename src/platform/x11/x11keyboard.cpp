#include "x11keyboard.h"

#include <cstdio> // XKBrules.h and XKBfile.h need FILE
#include <cstdlib>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XKBfile.h>
#include <X11/extensions/XKBrules.h>
#include <X11/extensions/XKM.h>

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

// For other programs (setxkbmap -query, the desktop's layout indicator) to see what is loaded.
void publishNames(Display *display, const SavedKeyboard &names)
{
    XkbRF_VarDefsRec defs = {};
    defs.model = orNull(names.model);
    defs.layout = orNull(names.layout);
    defs.variant = orNull(names.variant);
    defs.options = orNull(names.options);
    XkbRF_SetNamesProp(display, const_cast<char *>(names.rules.c_str()), &defs);
    XSync(display, False);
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

// A keymap of readKeymap() in the text form xkbcomp writes; empty when it cannot be read. The
// compiled form is no measure: its padding holds whatever memory the writer had.
std::string keymapText(const std::string &keymap)
{
    if (keymap.empty())
        return {};
    FILE *file = fmemopen(const_cast<char *>(keymap.data()), keymap.size(), "rb");
    if (!file)
        return {};
    XkbInitAtoms(nullptr);
    XkbFileInfo info = {};
    const unsigned missing = XkmReadFile(file, XkmKeymapRequired, XkmKeymapLegal, &info);
    std::fclose(file);
    char *data = nullptr;
    std::size_t size = 0;
    bool written = false;
    if ((missing & XkmKeymapRequired) == 0 && info.xkb) {
        if (FILE *out = open_memstream(&data, &size)) {
            written = XkbWriteXKBFile(out, &info, False, nullptr, nullptr);
            written = std::fclose(out) == 0 && written;
        }
    }
    if (info.xkb)
        XkbFreeKeyboard(info.xkb, XkbAllComponentsMask, True);
    std::string text = written && data ? std::string(data, size) : std::string();
    std::free(data);
    return text;
}

bool sameKeymap(const std::string &one, const std::string &other)
{
    const std::string text = keymapText(one);
    return !text.empty() && text == keymapText(other);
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
    publishNames(display, names);
    return true;
}

void lockGroup(Display *display, int group)
{
    XkbLockGroup(display, XkbUseCoreKbd, static_cast<unsigned int>(group));
    XSync(display, False);
}

std::string readKeymap(Display *display)
{
    if (!hasXkb(display))
        return {};
    // The geometry describes how the keys look, not what they do, and is the largest part.
    // (XkbGetKeyboard takes the parts in XkbGBN_ terms, not XkbAllComponentsMask's.)
    const unsigned int parts = XkbGBN_AllComponentsMask & ~XkbGBN_GeometryMask;
    XkbDescPtr keymap = XkbGetKeyboard(display, parts, XkbUseCoreKbd);
    if (!keymap)
        return {};
    // The server derives a key's actions from the compatibility map unless they were given to
    // that key alone, and an XKM file marks every action it holds as given alone: only those
    // go in, or every key would stop following later remaps.
    if (XkbServerMapPtr server = keymap->server; server && server->key_acts && server->c_explicit) {
        for (int key = keymap->min_key_code; key <= keymap->max_key_code; ++key) {
            if (!(server->c_explicit[key] & XkbExplicitInterpretMask))
                server->key_acts[key] = 0;
        }
    }
    char *data = nullptr;
    std::size_t size = 0;
    bool written = false;
    if (FILE *file = open_memstream(&data, &size)) {
        XkbFileInfo info = {};
        info.type = XkmKeymapFile;
        info.xkb = keymap;
        written = XkbWriteXKMFile(file, &info);
        written = std::fclose(file) == 0 && written;
    }
    XkbFreeKeyboard(keymap, XkbAllComponentsMask, True);
    std::string text = written && data ? std::string(data, size) : std::string();
    std::free(data);
    return text;
}

bool loadSavedKeymap(Display *display, const std::string &keymap)
{
    if (keymap.empty() || !hasXkb(display))
        return false;
    // fmemopen only reads here, whatever its prototype says.
    FILE *file = fmemopen(const_cast<char *>(keymap.data()), keymap.size(), "rb");
    if (!file)
        return false;
    // Read without a display, as xkbcomp compiles: the names become atoms of libxkbfile's own
    // table, turned into the server's before the upload.
    XkbInitAtoms(nullptr);
    XkbFileInfo info = {};
    const unsigned missing = XkmReadFile(file, XkmKeymapRequired, XkmKeymapLegal, &info);
    std::fclose(file);
    bool loaded = false;
    // What is missing of the wanted parts (the geometry, never saved) is left as it is.
    const bool whole = (missing & XkmKeymapRequired) == 0;
    if (whole && info.xkb && XkbChangeKbdDisplay(display, &info) == Success) {
        info.xkb->device_spec = XkbUseCoreKbd;
        // What xkbcomp does to upload a keymap: map, indicators, compatibility map, names.
        loaded = XkbWriteToServer(&info);
        XSync(display, False);
    }
    if (info.xkb)
        XkbFreeKeyboard(info.xkb, XkbAllComponentsMask, True);
    return loaded;
}

void restoreKeyboard(Display *display, const SavedKeyboard &saved)
{
    const auto current = readKeyboard(display);
    if (!current)
        return;
    if (!current->sameNames(saved)) {
        // By the names first: the server compiles what it compiled for the operator, with
        // every name as it was (a saved keymap carries its names made safe for the file, and
        // leaves the group names of a longer keymap standing). The saved keymap goes over it
        // only where that differs, by remaps made since.
        const bool byNames = loadKeymap(display, saved);
        if (!byNames || (!saved.keymap.empty() && !sameKeymap(readKeymap(display), saved.keymap))) {
            if (loadSavedKeymap(display, saved.keymap))
                publishNames(display, saved);
            else if (!byNames)
                return;
        }
    }
    lockGroup(display, saved.group);
}

} // namespace Platform
