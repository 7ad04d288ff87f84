#include "Lobpress/shell/MainMenu.h"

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
             {item(QStringLiteral("About %@"), QStringLiteral("about:")),
              MenuItem::separatorItem(),
              item(QStringLiteral("(preferences)"), QStringLiteral("_showPreferencePanel:"), QStringLiteral("Ctrl+,")),
              MenuItem::separatorItem(),
              services,
              MenuItem::separatorItem(),
              item(QStringLiteral("Hide %@"), QStringLiteral("hide:"), QStringLiteral("Ctrl+H")),
              item(QStringLiteral("Hide Others"), QStringLiteral("hideOtherApplications:")),
              item(QStringLiteral("Show All"), QStringLiteral("unhideAllApplications:")),
              MenuItem::separatorItem(),
              item(QStringLiteral("Quit %@"), QStringLiteral("terminate:"), QStringLiteral("Ctrl+Q"))}),
        menu(QStringLiteral("File"),
             {item(QStringLiteral("Choose Files..."), QStringLiteral("chooseFiles:"), QStringLiteral("Ctrl+O")),
              MenuItem::separatorItem(),
              item(QStringLiteral("Close"), QStringLiteral("performClose:"), QStringLiteral("Ctrl+W"))}),
        menu(QStringLiteral("Edit"),
             {item(QStringLiteral("Undo"), QStringLiteral("undo:"), QStringLiteral("Ctrl+Z")),
              item(QStringLiteral("Redo"), QStringLiteral("redo:"), QStringLiteral("Ctrl+Shift+Z")),
              MenuItem::separatorItem(),
              item(QStringLiteral("Cut"), QStringLiteral("cut:"), QStringLiteral("Ctrl+X")),
              item(QStringLiteral("Copy"), QStringLiteral("copy:"), QStringLiteral("Ctrl+C")),
              item(QStringLiteral("Paste"), QStringLiteral("paste:"), QStringLiteral("Ctrl+V")),
              item(QStringLiteral("Delete"), QStringLiteral("delete:")),
              item(QStringLiteral("Select All"), QStringLiteral("selectAll:"), QStringLiteral("Ctrl+A"))}),
        menu(QStringLiteral("Window"),
             {item(QStringLiteral("Minimize"), QStringLiteral("performMiniaturize:"), QStringLiteral("Ctrl+M")),
              MenuItem::separatorItem(),
              item(QStringLiteral("Bring All to Front"), QStringLiteral("arrangeInFront:"))}),
        menu(QStringLiteral("Help"),
             {item(QStringLiteral("%@ Help"), QStringLiteral("showHelp:"), QStringLiteral("F1"))}),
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
