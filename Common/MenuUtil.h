#pragma once
// The main menu as plain data and the functions that localize it: the one menu
// code of both programs. Lobpress's shell and the launcher build their menus as a
// Menu, retitle its items with MenuUtil (found by position, by action name or by a
// placeholder title, as localization needs them) without any widget, and their
// views show it in a menu bar (Common/ui/MenuBarView.h).

#include <QString>
#include <functional>
#include <vector>

/// One menu item. `action` names what it does ("about:", "chooseFiles:"...,
/// Common/MenuActions.h); an item with a submenu carries the submenu's own title
/// and items.
struct MenuItem
{
    QString title;
    QString action;
    QString keyEquivalent; ///< a QKeySequence text such as "Ctrl+O"; empty for none
    bool separator = false;
    bool hasSubmenu = false;
    QString submenuTitle;
    std::vector<MenuItem> submenu;

    static MenuItem separatorItem();
    /// An item that does `action`.
    static MenuItem actionItem(const QString &title, const QString &action, const QString &keyEquivalent = {});
    /// An item that opens a submenu titled `title`.
    static MenuItem submenuItem(const QString &title, std::vector<MenuItem> items);

    friend bool operator==(const MenuItem &, const MenuItem &) = default;
};

/// A menu: the main menu's top-level items are the application, File, Edit, Window
/// and Help menus, at indexes 0 to 4 (as far as a program has them).
struct Menu
{
    QString title;
    std::vector<MenuItem> items;

    friend bool operator==(const Menu &, const Menu &) = default;
};

/// Top-level indexes of the main menu.
enum MainMenuIndex : int {
    ApplicationMenuIndex = 0,
    FileMenuIndex = 1,
    EditMenuIndex = 2,
    WindowMenuIndex = 3,
    HelpMenuIndex = 4,
};

class MenuUtil
{
public:
    /// Answers the localized text of a key (the key itself when there is none).
    using Localizer = std::function<QString(const QString &key)>;

    /// The text that stands for the application's name in titles.
    static const QString kNamePlaceholder;

    /// First item, depth-first in item order, whose action is `action` (a matching
    /// item wins before its own submenu is searched). Null when there is none.
    static MenuItem *findMenuItem_withAction(std::vector<MenuItem> &items, const QString &action);
    static const MenuItem *findMenuItem_withAction(const std::vector<MenuItem> &items, const QString &action);
    /// The same search by exact title.
    static MenuItem *findMenuItem_withTitle(std::vector<MenuItem> &items, const QString &title);
    static const MenuItem *findMenuItem_withTitle(const std::vector<MenuItem> &items, const QString &title);

    /// Retitles the item found by action (and its submenu); false when not found.
    static bool setMenuItemTitle_withAction(std::vector<MenuItem> &items, const QString &action, const QString &title);
    /// Retitles the item found by title (and its submenu); false when not found.
    static bool setMenuItemTitle_withTitle(std::vector<MenuItem> &items, const QString &title, const QString &dstTitle);
    /// Retitles the item at `index` of these items (not searched) and its submenu;
    /// false when out of range.
    static bool setMenuItemTitle_atIndex(std::vector<MenuItem> &items, int index, const QString &title);

    /// The main menu's localization, the same in every program: the top-level items
    /// by position ("MenuItem:application", "MenuItem:file" ...), the items by their
    /// action ("MenuItem:" and the action's name) and the placeholder titles
    /// "(preferences)" and "(services)"; an item a program lacks is left out.
    static void setupMenuItemTitles(Menu &menu, const Localizer &localized);
    /// Puts `bundleName` in place of "%@" in the top-level titles (and their
    /// submenus' titles) and in their submenus' item titles: two levels only. The
    /// name is put in as text.
    static void replaceApplicationName(Menu &menu, const QString &bundleName);
};
