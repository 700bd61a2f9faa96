/*
 * Works out which keyboard groups to put in force, and which to lock, when the program asks for a
 * layout. The rules' comma-separated lists become two parallel vectors, one of layouts and one of
 * variants, and go back to text through layoutList() and variantList(). The choose functions work
 * on a copy of the given groups and change nothing on the server; their result says whether a new
 * list has to be loaded. Each keeps the two vectors at equal length, since an index is the group's
 * number in both.
 */
#include "keyboardgroups.h"

#include <algorithm>

namespace Platform {
namespace {

// Empty items are kept, because an item's position ties it to its group: "nodeadkeys," gives
// "nodeadkeys" and "". An empty list gives no items at all, not one empty item.
std::vector<std::string> split(const std::string &list)
{
    std::vector<std::string> items;
    if (list.empty())
        return items;
    std::string::size_type start = 0;
    for (;;) {
        const auto comma = list.find(',', start);
        // For the last item comma is npos, and the huge count makes substr() take the rest of the
        // text.
        items.push_back(list.substr(start, comma - start));
        if (comma == std::string::npos)
            return items;
        start = comma + 1;
    }
}

std::string join(const std::vector<std::string> &items)
{
    std::string list;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            list += ',';
        list += items[i];
    }
    return list;
}

struct LayoutEntry {
    const char *windowsId;
    const char *xkbLayout;
};
constexpr LayoutEntry programLayouts[] = {
    {"00000409", "us"}, // US English
    {"00000419", "ru"}, // Russian
};

} // namespace

std::string xkbLayoutForWindowsId(const std::string &layoutId)
{
    for (const LayoutEntry &entry : programLayouts) {
        if (layoutId == entry.windowsId)
            return entry.xkbLayout;
    }
    return {};
}

KeyboardGroups KeyboardGroups::fromLists(const std::string &layouts, const std::string &variants)
{
    KeyboardGroups groups;
    groups.layouts = split(layouts);
    groups.variants = split(variants);
    groups.variants.resize(groups.layouts.size());
    return groups;
}

std::string KeyboardGroups::layoutList() const
{
    return join(layouts);
}

std::string KeyboardGroups::variantList() const
{
    const bool none = std::all_of(variants.begin(), variants.end(),
                                  [](const std::string &variant) { return variant.empty(); });
    return none ? std::string() : join(variants);
}

GroupChoice chooseGroupFor(const KeyboardGroups &current, const std::string &layout)
{
    GroupChoice choice;
    choice.groups = current;
    choice.groups.variants.resize(current.layouts.size());
    for (std::size_t i = 0; i < current.layouts.size(); ++i) {
        // A layout with a variant, such as "us" with "dvorak", does not count as the plain layout
        // asked for. A missing variant counts as empty.
        const bool plain = i >= current.variants.size() || current.variants[i].empty();
        if (current.layouts[i] == layout && plain) {
            choice.group = int(i);
            return choice;
        }
    }
    // Cut to three so that the new layout becomes the fourth: "de,fr,es,it" asked for "ru" gives
    // "de,fr,es,ru" and group 3.
    if (choice.groups.layouts.size() >= std::size_t(MaxKeyboardGroups)) {
        choice.groups.layouts.resize(MaxKeyboardGroups - 1);
        choice.groups.variants.resize(MaxKeyboardGroups - 1);
    }
    choice.groups.layouts.push_back(layout);
    choice.groups.variants.emplace_back();
    choice.group = int(choice.groups.layouts.size()) - 1;
    choice.changed = true;
    return choice;
}

GroupChoice chooseGroupsFor(const KeyboardGroups &current, const std::string &layout)
{
    GroupChoice choice = chooseGroupFor(current, layout);
    if (!choice.changed)
        return choice;
    // The others are appended after the wanted layout, so choice.group stays right: "de" asked for
    // "ru" becomes "de,ru" with group 1, then "de,ru,us", still with group 1.
    for (const LayoutEntry &entry : programLayouts) {
        // With four groups taken, chooseGroupFor() would replace the last one, which may be the
        // layout just added.
        if (choice.groups.layouts.size() >= std::size_t(MaxKeyboardGroups))
            break;
        const GroupChoice other = chooseGroupFor(choice.groups, entry.xkbLayout);
        if (other.changed)
            choice.groups = other.groups;
    }
    return choice;
}

GroupChoice chooseLayoutAtGroup(const KeyboardGroups &current, const std::string &layout,
                                int group)
{
    GroupChoice choice;
    choice.groups = current;
    choice.groups.variants.resize(current.layouts.size());
    auto &layouts = choice.groups.layouts;
    auto &variants = choice.groups.variants;
    const std::size_t at = std::size_t(std::clamp(group, 0, MaxKeyboardGroups - 1));
    if (at < layouts.size() && layouts[at] == layout && variants[at].empty()) {
        choice.group = int(at);
        return choice;
    }
    // The plain copy elsewhere is taken out first, so the layout is moved and not doubled:
    // "us,de,ru" with "us" wanted at group 1 becomes "de,ru", then "de,us,ru".
    for (std::size_t i = 0; i < layouts.size(); ++i) {
        if (layouts[i] == layout && variants[i].empty()) {
            layouts.erase(layouts.begin() + std::ptrdiff_t(i));
            variants.erase(variants.begin() + std::ptrdiff_t(i));
            break;
        }
    }
    // (A locked group beyond the list, which the server would not keep, takes the end.)
    const std::size_t place = std::min(at, layouts.size());
    layouts.insert(layouts.begin() + std::ptrdiff_t(place), layout);
    variants.insert(variants.begin() + std::ptrdiff_t(place), std::string());
    // place is at most 3, so the cut cannot take the layout just inserted.
    if (layouts.size() > std::size_t(MaxKeyboardGroups)) {
        layouts.resize(MaxKeyboardGroups);
        variants.resize(MaxKeyboardGroups);
    }
    choice.group = int(place);
    choice.changed = true;
    return choice;
}

} // namespace Platform
