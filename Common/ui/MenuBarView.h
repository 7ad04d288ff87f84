#pragma once
// Shows a menu of plain data (Common/MenuUtil.h) in a menu bar: the menu bars of
// Lobpress and of the launcher are built here. Each item's action name is kept in
// its QAction's property "action"; triggering an item hands that name on.

#include "Common/MenuUtil.h"

#include <QString>
#include <functional>

class QAction;
class QMenu;
class QMenuBar;

namespace menubarview {

/// The QAction property that holds an item's action name.
inline constexpr const char *kActionProperty = "action";

/// Called with the action name of the item the user chose.
using Perform = std::function<void(const QString &action)>;

/// Replaces the bar's menus with `menu`'s top-level items and their submenus.
/// Titles are plain text (an '&' is shown, not a mnemonic). `aboutToShow` runs
/// before a top-level menu opens (to validate its items), when given.
void showMenu(QMenuBar *bar, const Menu &menu, const Perform &perform, const std::function<void()> &aboutToShow = {});

/// The bar's item (at any depth) whose action name is `action`, or null.
QAction *actionFor(const QMenuBar *bar, const QString &action);

/// The top-level menu at `index`, or null.
QMenu *topLevelMenu(const QMenuBar *bar, int index);

} // namespace menubarview
