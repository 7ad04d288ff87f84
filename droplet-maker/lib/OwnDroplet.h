#pragma once
// Reading a droplet as data, for the desktop entries: they run the droplet program
// of the Lobpress installation with the droplet's path, never a program inside the
// droplet's folder, which may be shared with other users. Once the droplet is moved
// or deleted, another user could put anything at its path; so its script is taken
// only when the droplet and every item on the way to the script are this user's
// own, writable by nobody else and no symbolic link, each opened relative to the
// one before it so that nothing can be swapped in between.

#include "platform/script/CompiledScript.h"

#include <QString>
#include <optional>

namespace lobforge {

struct OwnDropletScript
{
    std::optional<platform::script::CompiledScript> script;
    /// Nothing is at the path, or what is there is not this user's droplet: the
    /// entries that name the path can never run it again.
    bool stale = false;
    QString error; ///< why there is no script
};

/// The compiled script of the droplet at `dropletPath`: a bundle's
/// Contents/Resources/Scripts/main.scpt, or a single file's script resource.
OwnDropletScript ownDropletScript(const QString &dropletPath);

} // namespace lobforge
