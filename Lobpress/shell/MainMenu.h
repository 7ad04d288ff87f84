#pragma once
// Lobpress's main menu, as plain data (Common/MenuUtil.h): the shell localizes and
// validates it without any widgets, and the view (Lobpress/ui) shows it in a menu
// bar.

#include "Common/MenuUtil.h"

namespace lobpress {

using ::Menu;
using ::MenuItem;

/// The main menu before localization; titles are placeholders ("(preferences)",
/// "(services)") or English defaults, and "%@" stands for the application name.
Menu makeMainMenu();

} // namespace lobpress
