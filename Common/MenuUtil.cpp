/*
 * Walks a menu tree held by value and rewrites its titles in place. setupMenuItemTitles takes keys
 * from three tables, asks the localizer for each text and hands it to a setter that finds the item
 * by position, action or placeholder title; both kinds of search share one depth-first walk. The
 * finders answer pointers into the caller's vectors, which adding or removing items may
 * invalidate. Replace the application name after localizing: a retitle overwrites the whole title,
 * so a name put in earlier would be lost.
 */
#include "Common/MenuUtil.h"

#include "Common/MenuActions.h"

const QString MenuUtil::kNamePlaceholder = QStringLiteral("%@");

namespace {

namespace action = menuaction;

/// The top-level titles that localization replaces, with their keys.
struct IndexedTitle
{
    int index;
    const char *key;
};
constexpr IndexedTitle kTopLevelTitles[] = {
    {ApplicationMenuIndex, "MenuItem:application"}, {FileMenuIndex, "MenuItem:file"}, {EditMenuIndex, "MenuItem:edit"},
    {WindowMenuIndex, "MenuItem:window"},           {HelpMenuIndex, "MenuItem:help"},
};

/// Items found by their action; the key is "MenuItem:" followed by the action's name.
const QString *const kTitledActions[] = {
    &action::About,
    &action::Hide,
    &action::HideOtherApplications,
    &action::UnhideAllApplications,
    &action::Terminate,
    &action::ChooseFiles,
    &action::PerformClose,
    &action::Undo,
    &action::Redo,
    &action::Cut,
    &action::Copy,
    &action::Paste,
    &action::Delete,
    &action::SelectAll,
    &action::PerformMiniaturize,
    &action::ArrangeInFront,
    &action::ShowPrintServerSettingFolder,
    &action::ShowHelp,
};

/// Items found by a placeholder title.
struct TitledItem
{
    const char *title;
    const char *key;
};
constexpr TitledItem kTitledItems[] = {
    {"(preferences)", "MenuItem:preferences"},
    {"(services)", "MenuItem:services"},
};

// Items is deduced as a const or a plain vector, so one body serves both overloads of each finder.
// Separators never match, since their empty title and action would answer a search for an empty
// text.
template <typename Items, typename Matches> auto *findDepthFirst(Items &items, const Matches &matches)
{
    for (auto &item : items) {
        if (!item.separator && matches(item))
            return &item;
        if (item.hasSubmenu) {
            // This call may use the deduced return type only because the return above has already
            // fixed it; keep that order.
            if (auto *found = findDepthFirst(item.submenu, matches))
                return found;
        }
    }
    // decltype does not evaluate front(), so an empty vector is fine here; the cast gives null the
    // same pointer type as the other returns.
    return static_cast<decltype(&items.front())>(nullptr);
}

void retitle(MenuItem &item, const QString &title)
{
    item.title = title;
    if (item.hasSubmenu)
        item.submenuTitle = title;
}

} // namespace

MenuItem MenuItem::separatorItem()
{
    MenuItem item;
    item.separator = true;
    return item;
}

MenuItem MenuItem::actionItem(const QString &title, const QString &action, const QString &keyEquivalent)
{
    MenuItem item;
    item.title = title;
    item.action = action;
    item.keyEquivalent = keyEquivalent;
    return item;
}

MenuItem MenuItem::submenuItem(const QString &title, std::vector<MenuItem> items)
{
    MenuItem item;
    item.title = title;
    item.hasSubmenu = true;
    item.submenuTitle = title;
    item.submenu = std::move(items);
    return item;
}

MenuItem *MenuUtil::findMenuItem_withAction(std::vector<MenuItem> &items, const QString &action)
{
    return findDepthFirst(items, [&](const MenuItem &item) { return item.action == action; });
}

const MenuItem *MenuUtil::findMenuItem_withAction(const std::vector<MenuItem> &items, const QString &action)
{
    return findDepthFirst(items, [&](const MenuItem &item) { return item.action == action; });
}

MenuItem *MenuUtil::findMenuItem_withTitle(std::vector<MenuItem> &items, const QString &title)
{
    return findDepthFirst(items, [&](const MenuItem &item) { return item.title == title; });
}

const MenuItem *MenuUtil::findMenuItem_withTitle(const std::vector<MenuItem> &items, const QString &title)
{
    return findDepthFirst(items, [&](const MenuItem &item) { return item.title == title; });
}

bool MenuUtil::setMenuItemTitle_withAction(std::vector<MenuItem> &items, const QString &action, const QString &title)
{
    // Items built by submenuItem have an empty action, so a search for an empty one would stop at
    // the first of them and retitle it.
    MenuItem *item = action.isEmpty() ? nullptr : findMenuItem_withAction(items, action);
    if (item)
        retitle(*item, title);
    return item;
}

bool MenuUtil::setMenuItemTitle_withTitle(std::vector<MenuItem> &items, const QString &title, const QString &dstTitle)
{
    MenuItem *item = findMenuItem_withTitle(items, title);
    if (item)
        retitle(*item, dstTitle);
    return item;
}

bool MenuUtil::setMenuItemTitle_atIndex(std::vector<MenuItem> &items, int index, const QString &title)
{
    // With three top-level items the valid indexes are 0 to 2, so localized titles for 3 and 4 end
    // here without effect.
    if (index < 0 || index >= int(items.size()))
        return false;
    retitle(items[size_t(index)], title);
    return true;
}

void MenuUtil::setupMenuItemTitles(Menu &menu, const Localizer &localized)
{
    for (const IndexedTitle &t : kTopLevelTitles)
        setMenuItemTitle_atIndex(menu.items, t.index, localized(QString::fromLatin1(t.key)));
    for (const QString *name : kTitledActions)
        setMenuItemTitle_withAction(menu.items, *name, localized(menuaction::localizationKey(*name)));
    // Retitling removes the placeholder by which these items are found, so a later pass no longer
    // reaches them.
    for (const TitledItem &t : kTitledItems)
        setMenuItemTitle_withTitle(menu.items, QString::fromLatin1(t.title), localized(QString::fromLatin1(t.key)));
}

void MenuUtil::replaceApplicationName(Menu &menu, const QString &bundleName)
{
    for (MenuItem &top : menu.items) {
        // Without the placeholder, a submenu title that differs from its item's stays as it is.
        if (top.title.contains(kNamePlaceholder)) {
            top.title.replace(kNamePlaceholder, bundleName);
            if (top.hasSubmenu)
                top.submenuTitle = top.title;
        }
        for (MenuItem &sub : top.submenu) {
            if (sub.title.contains(kNamePlaceholder))
                sub.title.replace(kNamePlaceholder, bundleName);
        }
    }
}
