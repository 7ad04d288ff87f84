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
            submenu->setEnabled(!item.submenu.empty());
        } else {
            QAction *action = menu->addAction(menuText(item.title));
            action->setProperty(kActionProperty, item.action);
            if (!item.keyEquivalent.isEmpty())
                action->setShortcut(QKeySequence(item.keyEquivalent));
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
    bar->clear();
    for (const MenuItem &top : menu.items) {
        QMenu *topMenu = bar->addMenu(menuText(top.hasSubmenu ? top.submenuTitle : top.title));
        topMenu->menuAction()->setProperty(kActionProperty, top.action);
        addItems(topMenu, top.submenu, perform);
        if (aboutToShow)
            QObject::connect(topMenu, &QMenu::aboutToShow, bar, aboutToShow);
    }
}

QAction *actionFor(const QMenuBar *bar, const QString &action)
{
    if (!bar || action.isEmpty())
        return nullptr;
    for (QAction *item : bar->findChildren<QAction *>()) {
        if (item->property(kActionProperty).toString() == action)
            return item;
    }
    return nullptr;
}

QMenu *topLevelMenu(const QMenuBar *bar, int index)
{
    if (!bar || index < 0 || index >= bar->actions().size())
        return nullptr;
    return bar->actions().at(index)->menu<QMenu *>();
}

} // namespace menubarview
