#pragma once
// Where the Library domains live on Linux.
//   user Library    -> $LOBPRESS_USER_LIBRARY, else $XDG_CONFIG_HOME/lobpress/Library
//                      (~/.config/lobpress/Library)
//   machine Library -> $LOBPRESS_LOCAL_LIBRARY, else /var/lib/lobpress/Library
// So "~/Library/Preferences/X" becomes userLibrary() + "/Preferences/X", and
// "/Library/Preferences/X" becomes localLibrary() + "/Preferences/X".
// Tests move both roots into a temporary folder through the variables.

#include <QString>

namespace platform::folders {

QString userLibrary();
QString localLibrary();
QString userPreferences();  ///< userLibrary()/Preferences
QString localPreferences(); ///< localLibrary()/Preferences
QString homeDirectory();
QString temporaryDirectory(); ///< $TMPDIR or /tmp; the platform's "/var/tmp" hand-off folder is varTmp()
QString varTmp();             ///< $LOBPRESS_VAR_TMP, else /var/tmp

/// Creates the folder and its parents; true when it exists afterwards.
bool ensureDirectory(const QString &path);

} // namespace platform::folders
