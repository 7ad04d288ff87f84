#pragma once
// What the option tree and the current-settings pane ask of the plug-in host, as one
// narrow interface: tests give a fake host, the application the plug-in host
// itself (sharedPrintOptionTreeHost()). Main thread only.

#include <QString>
#include <QVariantMap>
#include <optional>

namespace lobpress::plugins {

class PanePlugInMgr;

class PrintOptionTreeHost
{
public:
    virtual ~PrintOptionTreeHost() = default;

    /// The panes tree (the configured resource of the application bundle); nullopt
    /// when it cannot be read.
    virtual std::optional<QVariantMap> panesTree() = 0;
    /// The item as the host resolves it, with or without its dependencies expanded.
    virtual QVariantMap resolveItem(const QVariantMap &item, bool expandDependency) = 0;
    /// The name of the loaded pane of that name; null when no such pane is loaded.
    virtual QString panelNameOfBundleName(const QString &paneName) = 0;
    /// Tells every pane which of its controls to enable. May throw platform::Exception.
    virtual void updateEnabledStates(int fileType, bool unifiedFileType, bool useServerSetting,
                                     bool sameSettingForNext) = 0;
    /// Every pane's option values (internal PPD-keyword form); nullopt when none.
    virtual std::optional<QVariantMap> gatherPrintOptionValues(int jobFlag, int fileType, bool useServerSetting,
                                                               bool sameSettingForNext, bool unifiedFileType) = 0;
};

/// Serves the interface with a plug-in host (not owned).
class PanePlugInMgrTreeHost : public PrintOptionTreeHost
{
public:
    explicit PanePlugInMgrTreeHost(PanePlugInMgr &host) : m_host(host) {}

    std::optional<QVariantMap> panesTree() override;
    QVariantMap resolveItem(const QVariantMap &item, bool expandDependency) override;
    QString panelNameOfBundleName(const QString &paneName) override;
    void updateEnabledStates(int fileType, bool unifiedFileType, bool useServerSetting,
                             bool sameSettingForNext) override;
    std::optional<QVariantMap> gatherPrintOptionValues(int jobFlag, int fileType, bool useServerSetting,
                                                       bool sameSettingForNext, bool unifiedFileType) override;

private:
    PanePlugInMgr &m_host;
};

/// The interface over the application's plug-in host, made on first use.
PrintOptionTreeHost &sharedPrintOptionTreeHost();

} // namespace lobpress::plugins
