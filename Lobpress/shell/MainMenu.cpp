#include "Lobpress/shell/MainMenu.h"

#include "Lobpress/shell/MenuActions.h"

namespace lobpress {

namespace {

MenuItem item(const QString &title, const QString &action, const QString &key = QString())
{
    MenuItem i;
    i.title = title;
    i.action = action;
    i.keyEquivalent = key;
    return i;
}

MenuItem menu(const QString &title, std::vector<MenuItem> items)
{
    MenuItem i;
    i.title = title;
    i.hasSubmenu = true;
    i.submenuTitle = title;
    i.submenu = std::move(items);
    return i;
}

} // namespace

MenuItem MenuItem::separatorItem()
{
    MenuItem i;
    i.separator = true;
    return i;
}

Menu makeMainMenu()
{
    // Placeholders are what localization looks for; the English texts keep the menu
    // usable when the strings table lacks a key.
    MenuItem services = menu(QStringLiteral("(services)"), {});
    Menu main;
    main.title = QStringLiteral("MainMenu");
    main.items = {
        menu(QStringLiteral("%@"),
             {item(QStringLiteral("About %@"), menuaction::About), MenuItem::separatorItem(),
              item(QStringLiteral("(preferences)"), menuaction::ShowPreferencePanel, QStringLiteral("Ctrl+,")),
              MenuItem::separatorItem(), services, MenuItem::separatorItem(),
              item(QStringLiteral("Hide %@"), menuaction::Hide, QStringLiteral("Ctrl+H")),
              item(QStringLiteral("Hide Others"), menuaction::HideOtherApplications),
              item(QStringLiteral("Show All"), menuaction::UnhideAllApplications), MenuItem::separatorItem(),
              item(QStringLiteral("Quit %@"), menuaction::Terminate, QStringLiteral("Ctrl+Q"))}),
        menu(QStringLiteral("File"),
             {item(QStringLiteral("Choose Files..."), menuaction::ChooseFiles, QStringLiteral("Ctrl+O")),
              MenuItem::separatorItem(),
              item(QStringLiteral("Close"), menuaction::PerformClose, QStringLiteral("Ctrl+W"))}),
        menu(QStringLiteral("Edit"),
             {item(QStringLiteral("Undo"), menuaction::Undo, QStringLiteral("Ctrl+Z")),
              item(QStringLiteral("Redo"), menuaction::Redo, QStringLiteral("Ctrl+Shift+Z")), MenuItem::separatorItem(),
              item(QStringLiteral("Cut"), menuaction::Cut, QStringLiteral("Ctrl+X")),
              item(QStringLiteral("Copy"), menuaction::Copy, QStringLiteral("Ctrl+C")),
              item(QStringLiteral("Paste"), menuaction::Paste, QStringLiteral("Ctrl+V")),
              item(QStringLiteral("Delete"), menuaction::Delete),
              item(QStringLiteral("Select All"), menuaction::SelectAll, QStringLiteral("Ctrl+A"))}),
        menu(QStringLiteral("Window"),
             {item(QStringLiteral("Minimize"), menuaction::PerformMiniaturize, QStringLiteral("Ctrl+M")),
              MenuItem::separatorItem(), item(QStringLiteral("Bring All to Front"), menuaction::ArrangeInFront)}),
        menu(QStringLiteral("Help"), {item(QStringLiteral("%@ Help"), menuaction::ShowHelp, QStringLiteral("F1"))}),
    };
    return main;
}

MenuItem *findMenuItemWithAction(std::vector<MenuItem> &items, const QString &action)
{
    for (MenuItem &i : items) {
        if (!i.separator && i.action == action)
            return &i;
        if (i.hasSubmenu) {
            if (MenuItem *found = findMenuItemWithAction(i.submenu, action))
                return found;
        }
    }
    return nullptr;
}

MenuItem *findMenuItemWithTitle(std::vector<MenuItem> &items, const QString &title)
{
    for (MenuItem &i : items) {
        if (!i.separator && i.title == title)
            return &i;
        if (i.hasSubmenu) {
            if (MenuItem *found = findMenuItemWithTitle(i.submenu, title))
                return found;
        }
    }
    return nullptr;
}

namespace {
void retitle(MenuItem &i, const QString &title)
{
    i.title = title;
    if (i.hasSubmenu)
        i.submenuTitle = title;
}
} // namespace

bool setMenuItemTitleWithAction(Menu &menu, const QString &action, const QString &title)
{
    MenuItem *i = findMenuItemWithAction(menu.items, action);
    if (!i)
        return false;
    retitle(*i, title);
    return true;
}

bool setMenuItemTitleWithTitle(Menu &menu, const QString &title, const QString &newTitle)
{
    MenuItem *i = findMenuItemWithTitle(menu.items, title);
    if (!i)
        return false;
    retitle(*i, newTitle);
    return true;
}

bool setMenuItemTitleAtIndex(Menu &menu, int index, const QString &title)
{
    if (index < 0 || index >= static_cast<int>(menu.items.size()))
        return false;
    retitle(menu.items[static_cast<size_t>(index)], title);
    return true;
}

} // namespace lobpress
