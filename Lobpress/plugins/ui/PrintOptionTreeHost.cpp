#include "Lobpress/plugins/ui/PrintOptionTreeHost.h"

#include "Lobpress/plugins/PanePlugInMgr.h"

namespace lobpress::plugins {

std::optional<QVariantMap> PanePlugInMgrTreeHost::panesTree()
{
    // The tree the host loaded its panes from, so rows and panes always match.
    return m_host.panesTreeDictionary();
}

QVariantMap PanePlugInMgrTreeHost::resolveItem(const QVariantMap &item, bool expandDependency)
{
    return expandDependency ? m_host.resolveItem(item, true) : m_host.resolveItem(item);
}

QString PanePlugInMgrTreeHost::panelNameOfBundleName(const QString &paneName)
{
    return m_host.panelNameOfBundleName(paneName);
}

void PanePlugInMgrTreeHost::updateEnabledStates(int fileType, bool unifiedFileType, bool useServerSetting,
                                                bool sameSettingForNext)
{
    m_host.updateEnabledStates(fileType, unifiedFileType, useServerSetting, sameSettingForNext);
}

std::optional<QVariantMap> PanePlugInMgrTreeHost::gatherPrintOptionValues(int jobFlag, int fileType,
                                                                          bool useServerSetting,
                                                                          bool sameSettingForNext, bool unifiedFileType)
{
    return m_host.gatherPrintOptionValues(jobFlag, fileType, useServerSetting, sameSettingForNext, unifiedFileType);
}

PrintOptionTreeHost &sharedPrintOptionTreeHost()
{
    static PanePlugInMgrTreeHost host(PanePlugInMgr::sharedInstance());
    return host;
}

} // namespace lobpress::plugins
