#pragma once
// Retitling menus for localization. Menus are QMenu (or a QMenuBar's actions); an
// item is a QAction. An item's "action" is its dynamic property "action" when set
// (e.g. "openDocument:"), else its objectName. Searches are depth-first in item order:
// an item's submenu is searched before the next item.

#include <QList>
#include <QString>

class QAction;
class QMenu;
class QWidget;

class MenuUtil
{
public:
    /// The dynamic property that names an item's action.
    static constexpr const char *kActionProperty = "action";

    /// The action name of an item (property "action", else objectName).
    static QString actionOf(const QAction *item);

    /// `menu` may be a QMenu or a QMenuBar (any widget whose actions are the items).
    static QAction *findMenuItem_withAction(QWidget *menu, const QString &action);
    static bool setMenuItemTitle_withAction(QWidget *menu, const QString &action, const QString &title);
    static QAction *findMenuItem_withTitle(QWidget *menu, const QString &title);
    static bool setMenuItemTitle_withTitle(QWidget *menu, const QString &title, const QString &dstTitle);
    /// Sets the title of the item at the index and of its submenu, if any.
    static bool setMenuItemTitle_atIndex(QWidget *menu, int index, const QString &title);
};
