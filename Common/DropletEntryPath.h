#pragma once
// Where a droplet's desktop entry goes beside it. Lobforge writes it there, and the
// Save Applet panel asks before replacing it as it asks for the droplet.

#include <QString>

/// The desktop entry written beside the droplet at `dropletPath`: "<name>.desktop"
/// in its folder, the name without a final ".app" in any letter case.
QString dropletDesktopEntryPath(const QString &dropletPath);
