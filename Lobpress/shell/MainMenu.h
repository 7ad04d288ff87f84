#pragma once
// The main menu as plain data: the shell localizes and validates it without any
// widgets, and the view (Lobpress/ui) turns it into a menu bar. Items are found the
// way localization needs them: by their action name or by a placeholder title.

#include <QString>
#include <vector>

namespace lobpress {

/// One menu item. `action` names what it does ("about:", "chooseFiles:"...); an item
/// with a submenu carries the submenu's own title and items.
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
};

/// A menu: the main menu's top-level items are the application, File, Edit, Window
/// and Help menus, at indexes 0 to 4.
struct Menu
{
    QString title;
    std::vector<MenuItem> items;
};

/// Top-level indexes of the main menu.
enum MainMenuIndex : int {
    ApplicationMenuIndex = 0,
    FileMenuIndex = 1,
    EditMenuIndex = 2,
    WindowMenuIndex = 3,
    HelpMenuIndex = 4,
};

/// The main menu before localization; titles are placeholders ("(preferences)",
/// "(services)") or English defaults, and "%@" stands for the application name.
Menu makeMainMenu();

/// First item, depth-first in item order, whose action is `action` (a matching item
/// wins before its own submenu is searched). Null when there is none.
MenuItem *findMenuItemWithAction(std::vector<MenuItem> &items, const QString &action);
/// The same search by exact title.
MenuItem *findMenuItemWithTitle(std::vector<MenuItem> &items, const QString &title);

/// Retitles the item found by action; false when not found.
bool setMenuItemTitleWithAction(Menu &menu, const QString &action, const QString &title);
/// Retitles the item found by title; false when not found.
bool setMenuItemTitleWithTitle(Menu &menu, const QString &title, const QString &newTitle);
/// Retitles the top-level item at `index` and its submenu; false when out of range.
bool setMenuItemTitleAtIndex(Menu &menu, int index, const QString &title);

} // namespace lobpress
