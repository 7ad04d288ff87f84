/*
 * Finds menu items by action name or by title and retitles them. Both searches run through
 * findDepthFirst with a different test, and the setters built on them change just the first match,
 * answering false when there is none.
 */
#include "Common/ui/MenuUtil.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <functional>

namespace {

QAction *findDepthFirst(const QWidget *menu, const std::function<bool(const QAction *)> &matches)
{
    if (!menu)
        return nullptr;
    for (QAction *item : menu->actions()) {
        if (matches(item))
            return item;
        if (QMenu *submenu = item->menu<QMenu *>()) {
            if (QAction *found = findDepthFirst(submenu, matches))
                return found;
        }
    }
    return nullptr;
}

} // namespace

QString MenuUtil::actionOf(const QAction *item)
{
    if (!item)
        return {};
    // A property that is set but empty still wins over the object name; only an unset one falls
    // back.
    const QVariant action = item->property(kActionProperty);
    return action.isValid() ? action.toString() : item->objectName();
}

QAction *MenuUtil::findMenuItem_withAction(QWidget *menu, const QString &action)
{
    // Items with neither a property nor an object name would otherwise match an empty action.
    if (action.isEmpty())
        return nullptr;
    return findDepthFirst(menu, [&](const QAction *item) { return actionOf(item) == action; });
}

bool MenuUtil::setMenuItemTitle_withAction(QWidget *menu, const QString &action, const QString &title)
{
    QAction *item = findMenuItem_withAction(menu, action);
    if (item)
        item->setText(title);
    return item;
}

// Titles compare exactly, mnemonic marks included: "File" does not find "&File".
QAction *MenuUtil::findMenuItem_withTitle(QWidget *menu, const QString &title)
{
    return findDepthFirst(menu, [&](const QAction *item) { return !item->isSeparator() && item->text() == title; });
}

bool MenuUtil::setMenuItemTitle_withTitle(QWidget *menu, const QString &title, const QString &dstTitle)
{
    QAction *item = findMenuItem_withTitle(menu, title);
    if (item)
        item->setText(dstTitle);
    return item;
}

bool MenuUtil::setMenuItemTitle_atIndex(QWidget *menu, int index, const QString &title)
{
    // Separators count towards the index, since they are actions of the menu too.
    if (!menu || index < 0 || index >= menu->actions().size())
        return false;
    QAction *item = menu->actions().at(index);
    item->setText(title);
    if (QMenu *submenu = item->menu<QMenu *>())
        submenu->setTitle(title);
    return true;
}
