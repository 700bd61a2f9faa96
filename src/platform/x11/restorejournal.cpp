/*
 * Turns a RestoreJournal into text and back, so that another process can restore the workstation
 * from it. encodeJournal() writes one record for the display, one for each dock and at most one
 * for the keyboard, the first field naming the kind. decodeJournal() splits the text into records
 * and fields and hands them to the decoder for that kind. Decoding is strict: a single malformed
 * record makes the whole result empty, so nothing is restored from half a journal. Field order and
 * count are fixed between the two sides and must be changed on both together.
 */
#include "restorejournal.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace Platform {
namespace {

// Fields are separated by tabs and records by newlines; a name that holds either (XKB names
// never should) is escaped rather than allowed to break the record.
std::string escaped(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        default: out += c;
        }
    }
    return out;
}

// Undoes escaped(). A backslash at the end, or before a character that escaped() never puts there,
// makes the field malformed.
std::optional<std::string> unescaped(const std::string &field)
{
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            out += field[i];
            continue;
        }
        if (++i == field.size())
            return std::nullopt;
        switch (field[i]) {
        case '\\': out += '\\'; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        default: return std::nullopt;
        }
    }
    return out;
}

// Gives at least one part even for empty text, which is why decodeJournal() may call front() on
// the fields. Empty parts are kept, since an empty field has a meaning of its own.
std::vector<std::string> splitOn(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const auto at = text.find(separator, start);
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

// The first character must be a digit because strtoull() itself would skip leading spaces and
// accept a sign, turning "-1" into a huge number.
std::optional<unsigned long long> unsignedLongLong(const std::string &text)
{
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return std::nullopt;
    char *end = nullptr;
    // strtoull() sets errno on overflow but does not clear it on success, so an older error would
    // look like a failure here.
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0')
        return std::nullopt;
    return value;
}

std::optional<unsigned long> unsignedNumber(const std::string &text)
{
    const auto value = unsignedLongLong(text);
    // unsigned long has only 32 bits on some platforms; a value too large for it is refused, not
    // cut short.
    if (!value || *value > std::numeric_limits<unsigned long>::max())
        return std::nullopt;
    return static_cast<unsigned long>(*value);
}

std::optional<int> intNumber(const std::string &text)
{
    const bool negative = !text.empty() && text[0] == '-';
    const auto magnitude = unsignedLongLong(negative ? text.substr(1) : text);
    // The negative range reaches one further: "-2147483648" has the magnitude 2147483648, which
    // does not fit an int until it has been negated as a long long.
    if (!magnitude || *magnitude > (negative ? 2147483648ULL : 2147483647ULL))
        return std::nullopt;
    return negative ? static_cast<int>(-static_cast<long long>(*magnitude))
                    : static_cast<int>(*magnitude);
}

// "-" stands for a property the window did not have, as against one that was empty.
constexpr const char *Absent = "-";

// A text the window may lack: "-" when it did, its escaped text after "=" when it had one.
std::string optionalText(const std::optional<std::string> &text)
{
    return text ? "=" + escaped(*text) : std::string(Absent);
}

// The outer optional tells whether the field could be read, the inner one whether the window had
// the text: "-" gives a present outer and an empty inner, "=" an empty text, and "abc" nothing at
// all.
std::optional<std::optional<std::string>> decodeOptionalText(const std::string &field)
{
    if (field == Absent)
        return std::optional<std::string>();
    if (field.empty() || field[0] != '=')
        return std::nullopt;
    const auto text = unescaped(field.substr(1));
    if (!text)
        return std::nullopt;
    return std::optional<std::string>(*text);
}

// Six fields without the identity, as journals had them before it was kept.
std::optional<SavedDock> decodeDock(const std::vector<std::string> &f)
{
    // The counts include the kind in f[0]: window, x, y, state and desktop make six, and name,
    // class and pid make nine.
    if (f.size() != 6 && f.size() != 9)
        return std::nullopt;
    SavedDock dock;
    const auto window = unsignedNumber(f[1]);
    const auto x = intNumber(f[2]);
    const auto y = intNumber(f[3]);
    if (!window || !x || !y)
        return std::nullopt;
    dock.window = *window;
    dock.x = *x;
    dock.y = *y;
    // Three cases are kept apart: "-" leaves the state unset, an empty field gives an empty list,
    // and "12,15" gives two atoms. Without the check for an empty field, splitOn() would yield one
    // empty item, and the dock would be refused.
    if (f[4] != Absent) {
        std::vector<unsigned long> atoms;
        if (!f[4].empty()) {
            for (const std::string &item : splitOn(f[4], ',')) {
                const auto atom = unsignedNumber(item);
                if (!atom)
                    return std::nullopt;
                atoms.push_back(*atom);
            }
        }
        dock.state = atoms;
    }
    if (f[5] != Absent) {
        const auto desktop = unsignedNumber(f[5]);
        if (!desktop)
            return std::nullopt;
        dock.desktop = *desktop;
    }
    if (f.size() == 9) {
        const auto name = decodeOptionalText(f[6]);
        const auto resourceClass = decodeOptionalText(f[7]);
        if (!name || !resourceClass)
            return std::nullopt;
        SavedDock::Identity identity{*name, *resourceClass, std::nullopt};
        if (f[8] != Absent) {
            identity.pid = unsignedNumber(f[8]);
            if (!identity.pid)
                return std::nullopt;
        }
        dock.identity = identity;
    }
    return dock;
}

// The keymap is binary: base64, which needs no escaping.
constexpr char Base64Digits[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each three bytes become four digits of six bits. A last group of n bytes is filled up with zero
// bits and gives n + 1 digits, then "=": the single byte "a" (0x61) makes the chunk 0x610000, the
// digits 24 and 16, and so "YQ==".
std::string base64(const std::string &bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        unsigned long chunk = 0;
        // Without the cast, a byte from 0x80 up could be negative as a char, and its sign bits
        // would spoil the bytes already in the chunk.
        for (std::size_t j = 0; j < 3; ++j)
            chunk = chunk << 8 | (j < n ? static_cast<unsigned char>(bytes[i + j]) : 0u);
        for (std::size_t j = 0; j < 4; ++j)
            out += j <= n ? Base64Digits[(chunk >> (18 - 6 * j)) & 0x3F] : '=';
    }
    return out;
}

// Empty text is valid and gives empty bytes. Whitespace and line breaks are refused like other
// characters outside the alphabet.
std::optional<std::string> fromBase64(const std::string &text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        unsigned long chunk = 0;
        std::size_t padding = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            const char c = text[i + j];
            // strchr() also finds the terminating zero, so a zero byte in the text would otherwise
            // pass as a digit with the value 64.
            const char *digit = c ? std::strchr(Base64Digits, c) : nullptr;
            // Padding may stand only in the last two places of the last group.
            const bool pad = c == '=' && i + 4 == text.size() && j >= 2;
            if (!digit && !pad)
                return std::nullopt;
            if (padding > 0 && !pad)
                return std::nullopt; // data after padding
            padding += pad;
            chunk = chunk << 6 | (digit ? unsigned(digit - Base64Digits) : 0u);
        }
        // Each "=" stands for one byte fewer: "YQ==" gives the chunk 0x610000 and padding 2, so
        // only the top byte, 0x61, is written.
        for (std::size_t j = 0; j < 3 - padding; ++j)
            out += static_cast<char>((chunk >> (16 - 8 * j)) & 0xFF);
    }
    return out;
}

std::optional<SavedKeyboard> decodeKeyboard(const std::vector<std::string> &f)
{
    if (f.size() != 8)
        return std::nullopt;
    SavedKeyboard keyboard;
    // The order must match the one in which encodeJournal() writes the names; a swap would still
    // decode, but into the wrong members.
    std::string *const names[] = {&keyboard.rules, &keyboard.model, &keyboard.layout,
                                  &keyboard.variant, &keyboard.options};
    for (std::size_t i = 0; i < 5; ++i) {
        const auto name = unescaped(f[i + 1]);
        if (!name)
            return std::nullopt;
        *names[i] = *name;
    }
    const auto group = intNumber(f[6]);
    if (!group)
        return std::nullopt;
    keyboard.group = *group;
    const auto keymap = fromBase64(f[7]);
    if (!keymap)
        return std::nullopt;
    keyboard.keymap = *keymap;
    return keyboard;
}

} // namespace

std::string encodeJournal(const RestoreJournal &journal)
{
    std::string text = "display\t" + escaped(journal.display) + '\n';
    for (const SavedDock &dock : journal.docks) {
        text += "dock\t" + std::to_string(dock.window) + '\t' + std::to_string(dock.x) + '\t'
            + std::to_string(dock.y) + '\t';
        // An empty list writes nothing between its tabs, which decodeDock() tells from the "-" of
        // a state that was not there.
        if (dock.state) {
            for (std::size_t i = 0; i < dock.state->size(); ++i)
                text += (i ? "," : "") + std::to_string((*dock.state)[i]);
        } else {
            text += Absent;
        }
        text += '\t';
        text += dock.desktop ? std::to_string(*dock.desktop) : std::string(Absent);
        // Without an identity the record ends after six fields, and decodeDock() knows the two
        // forms by their count.
        if (const auto &id = dock.identity) {
            text += '\t' + optionalText(id->resourceName) + '\t' + optionalText(id->resourceClass)
                + '\t' + (id->pid ? std::to_string(*id->pid) : std::string(Absent));
        }
        text += '\n';
    }
    if (const auto &k = journal.keyboard) {
        text += "keyboard\t" + escaped(k->rules) + '\t' + escaped(k->model) + '\t'
            + escaped(k->layout) + '\t' + escaped(k->variant) + '\t' + escaped(k->options) + '\t'
            + std::to_string(k->group) + '\t' + base64(k->keymap) + '\n';
    }
    return text;
}

std::optional<RestoreJournal> decodeJournal(const std::string &text)
{
    RestoreJournal journal;
    bool sawDisplay = false;
    for (const std::string &line : splitOn(text, '\n')) {
        // The newline that ends the last record leaves an empty part behind it.
        if (line.empty())
            continue;
        const std::vector<std::string> fields = splitOn(line, '\t');
        const std::string &kind = fields.front();
        // A second display record fails this test and ends in the refusal below, as does a second
        // keyboard or an unknown kind.
        if (kind == "display" && fields.size() == 2 && !sawDisplay) {
            const auto display = unescaped(fields[1]);
            if (!display)
                return std::nullopt;
            journal.display = *display;
            sawDisplay = true;
        } else if (kind == "dock") {
            const auto dock = decodeDock(fields);
            if (!dock)
                return std::nullopt;
            journal.docks.push_back(*dock);
        } else if (kind == "keyboard" && !journal.keyboard) {
            journal.keyboard = decodeKeyboard(fields);
            if (!journal.keyboard)
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    // Without a display there is no telling which server the records belong to, so empty text is
    // refused as well.
    if (!sawDisplay)
        return std::nullopt;
    return journal;
}

} // namespace Platform
