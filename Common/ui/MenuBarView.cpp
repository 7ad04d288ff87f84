/*
 * Turns menu data into live menus on a menu bar and finds items in the result. showMenu retires
 * the old menus and makes the top-level ones; addItems fills them, calling itself for nested
 * submenus. The action name stored on each titled item as a property is what findIn later
 * compares, so lookups need no table beside the bar.
 */
#include "Common/ui/MenuBarView.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace menubarview {

namespace {

/// Menu titles are plain text; '&' would otherwise mark a mnemonic.
QString menuText(const QString &title)
{
    QString text = title;
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void addItems(QMenu *menu, const std::vector<MenuItem> &items, const Perform &perform)
{
    for (const MenuItem &item : items) {
        if (item.separator) {
            menu->addSeparator();
        } else if (item.hasSubmenu) {
            QMenu *submenu = menu->addMenu(menuText(item.submenuTitle));
            submenu->menuAction()->setProperty(kActionProperty, item.action);
            addItems(submenu, item.submenu, perform);
            // Disabling a QMenu also disables its entry in the parent menu, so a submenu without
            // items shows greyed out.
            submenu->setEnabled(!item.submenu.empty());
        } else {
            QAction *action = menu->addAction(menuText(item.title));
            action->setProperty(kActionProperty, item.action);
            if (!item.keyEquivalent.isEmpty())
                action->setShortcut(QKeySequence(item.keyEquivalent));
            // Name and callback are captured by copy, because a trigger can come long after the
            // caller's menu data is gone.
            const QString name = item.action;
            QObject::connect(action, &QAction::triggered, menu, [perform, name] {
                if (perform)
                    perform(name);
            });
        }
    }
}

} // namespace

void showMenu(QMenuBar *bar, const Menu &menu, const Perform &perform, const std::function<void()> &aboutToShow)
{
    Q_ASSERT(bar);
    // The bar owns the menus it made; clear() only takes them off it.
    const QList<QAction *> old = bar->actions();
    bar->clear();
    for (QAction *top : old) {
        // Deletion waits for the event loop, so a rebuild started from one of these menus' own
        // signals does not destroy it mid-call. A menu with another parent is only taken off the
        // bar.
        if (QMenu *oldMenu = top->menu<QMenu *>(); oldMenu && oldMenu->parent() == bar)
            oldMenu->deleteLater();
    }
    for (const MenuItem &top : menu.items) {
        QMenu *topMenu = bar->addMenu(menuText(top.hasSubmenu ? top.submenuTitle : top.title));
        topMenu->menuAction()->setProperty(kActionProperty, top.action);
        addItems(topMenu, top.submenu, perform);
        if (aboutToShow)
            QObject::connect(topMenu, &QMenu::aboutToShow, bar, aboutToShow);
    }
}

namespace {

QAction *findIn(const QList<QAction *> &items, const QString &action)
{
    for (QAction *item : items) {
        if (item->property(kActionProperty).toString() == action)
            return item;
        if (QMenu *submenu = item->menu<QMenu *>()) {
            if (QAction *found = findIn(submenu->actions(), action))
                return found;
        }
    }
    return nullptr;
}

} // namespace

// An empty name is turned away first: a separator has no action property, which reads as an empty
// string and would match.
QAction *actionFor(const QMenuBar *bar, const QString &action)
{
    // The items the bar shows now (menus it dropped may wait to be deleted).
    return bar && !action.isEmpty() ? findIn(bar->actions(), action) : nullptr;
}

QMenu *topLevelMenu(const QMenuBar *bar, int index)
{
    if (!bar || index < 0 || index >= bar->actions().size())
        return nullptr;
    return bar->actions().at(index)->menu<QMenu *>();
}

} // namespace menubarview
