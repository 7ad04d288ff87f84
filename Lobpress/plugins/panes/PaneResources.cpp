/*
 * Finds the folder of resources beside the running plug-in's own binary and reads plists from it;
 * a failed lookup travels on as an empty folder name, which the reader answers with nullopt.
 */
#include "Lobpress/plugins/panes/PaneResources.h"

#include "platform/Plist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>

namespace lobpress::panes {

QString ownResourcesFolder()
{
    // Any address inside this shared object names its file: Contents/<executable>.so.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<const void *>(&ownResourcesFolder), &info) || !info.dli_fname)
        return {};
    const QFileInfo sharedObject(QFile::decodeName(info.dli_fname));
    return sharedObject.absoluteDir().filePath(QStringLiteral("Resources"));
}

std::optional<QVariantMap> readResourceDictionary(const QString &resourcesFolder, const QString &fileName)
{
    // An empty QDir path means the working directory, so without this check an unrelated plist
    // there could be read.
    if (resourcesFolder.isEmpty())
        return std::nullopt;
    return platform::plist::readDictionaryCached(QDir(resourcesFolder).filePath(fileName));
}

} // namespace lobpress::panes
