#include "restorejournal.h"

#include <cerrno>
#include <cstdlib>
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

std::optional<unsigned long long> unsignedLongLong(const std::string &text)
{
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return std::nullopt;
    char *end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0')
        return std::nullopt;
    return value;
}

std::optional<unsigned long> unsignedNumber(const std::string &text)
{
    const auto value = unsignedLongLong(text);
    if (!value || *value > std::numeric_limits<unsigned long>::max())
        return std::nullopt;
    return static_cast<unsigned long>(*value);
}

std::optional<int> intNumber(const std::string &text)
{
    const bool negative = !text.empty() && text[0] == '-';
    const auto magnitude = unsignedLongLong(negative ? text.substr(1) : text);
    if (!magnitude || *magnitude > (negative ? 2147483648ULL : 2147483647ULL))
        return std::nullopt;
    return negative ? static_cast<int>(-static_cast<long long>(*magnitude))
                    : static_cast<int>(*magnitude);
}

// "-" stands for a property the window did not have, as against one that was empty.
constexpr const char *Absent = "-";

std::optional<SavedDock> decodeDock(const std::vector<std::string> &f)
{
    if (f.size() != 6)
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
    return dock;
}

std::optional<SavedKeyboard> decodeKeyboard(const std::vector<std::string> &f)
{
    if (f.size() != 7)
        return std::nullopt;
    SavedKeyboard keyboard;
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
    return keyboard;
}

} // namespace

std::string encodeJournal(const RestoreJournal &journal)
{
    std::string text = "display\t" + escaped(journal.display) + '\n';
    for (const SavedDock &dock : journal.docks) {
        text += "dock\t" + std::to_string(dock.window) + '\t' + std::to_string(dock.x) + '\t'
            + std::to_string(dock.y) + '\t';
        if (dock.state) {
            for (std::size_t i = 0; i < dock.state->size(); ++i)
                text += (i ? "," : "") + std::to_string((*dock.state)[i]);
        } else {
            text += Absent;
        }
        text += '\t';
        text += dock.desktop ? std::to_string(*dock.desktop) : std::string(Absent);
        text += '\n';
    }
    if (const auto &k = journal.keyboard) {
        text += "keyboard\t" + escaped(k->rules) + '\t' + escaped(k->model) + '\t'
            + escaped(k->layout) + '\t' + escaped(k->variant) + '\t' + escaped(k->options) + '\t'
            + std::to_string(k->group) + '\n';
    }
    return text;
}

std::optional<RestoreJournal> decodeJournal(const std::string &text)
{
    RestoreJournal journal;
    bool sawDisplay = false;
    for (const std::string &line : splitOn(text, '\n')) {
        if (line.empty())
            continue;
        const std::vector<std::string> fields = splitOn(line, '\t');
        const std::string &kind = fields.front();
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
    if (!sawDisplay)
        return std::nullopt;
    return journal;
}

} // namespace Platform
