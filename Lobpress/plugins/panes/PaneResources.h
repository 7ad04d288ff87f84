#pragma once
// Where a pane plug-in's own files are: found from the shared object that holds
// this code, since the bundle object the host hands over is the host's and is only
// passed back to it, never asked.

#include <QString>
#include <QVariantMap>
#include <optional>

namespace lobpress::panes {

/// Contents/Resources of the bundle whose shared object holds this code; empty
/// when the loader cannot say.
QString ownResourcesFolder();

/// A dictionary plist of that folder; nullopt when it is missing or not one.
std::optional<QVariantMap> readResourceDictionary(const QString &resourcesFolder, const QString &fileName);

} // namespace lobpress::panes
