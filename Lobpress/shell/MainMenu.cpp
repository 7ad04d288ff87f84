/*
 * Builds the main menu as a plain data tree with no widgets in it: a root Menu whose items are
 * submenus, whose items in turn carry a title, an action name and an optional shortcut. Two local
 * helpers shorten the nested literal by wrapping the MenuItem factories. Each call builds a new
 * tree and returns it by value, so a caller can change the titles in its own tree without touching
 * another's.
 */
#include "Lobpress/shell/MainMenu.h"

#include "Lobpress/shell/MenuActions.h"

namespace lobpress {

namespace {

// An item without a shortcut leaves out the key, which then goes on as an empty string; About and
// Delete are built that way.
MenuItem item(const QString &title, const QString &action, const QString &key = QString())
{
    return MenuItem::actionItem(title, action, key);
}

MenuItem menu(const QString &title, std::vector<MenuItem> items)
{
    return MenuItem::submenuItem(title, std::move(items));
}

} // namespace

Menu makeMainMenu()
{
    // Placeholders are what localization looks for; the English texts keep the menu
    // usable when the strings table lacks a key.
    MenuItem services = menu(QStringLiteral("(services)"), {});
    Menu main;
    main.title = QStringLiteral("MainMenu");
    // Titles keep their "%@" here: for an application named Lobpress, "Quit %@" stands for "Quit
    // Lobpress", and the first menu's title is the placeholder alone. The services entry is a
    // submenu with no items of its own.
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

} // namespace lobpress
