#pragma once
// What the option tree and the current-settings pane ask of the plug-in host, as one
// narrow interface: tests give a fake host, the application the plug-in host
// itself (sharedPrintOptionTreeHost()). Main thread only.

#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace lobpress::plugins {

class PanePlugInMgr;

class PrintOptionTreeHost
{
public:
    /// One option of a pane as its row shows it.
    struct OptionRow
    {
        QString mainKeyword;
        /// The option's name as its pane shows it.
        QString mainAlias;
        /// The display text of the value the row was asked for.
        QString valueText;
    };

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
    /// The options of the loaded pane `paneName` in the pane's order, with the
    /// display texts of their values in `values` (internal form; an option it lacks
    /// shows its default). A numbered profile item's text names the entry of
    /// `profile`. Empty for a pane that is not loaded or shows no named option.
    virtual QList<OptionRow> optionRowsOfPane(const QString &paneName, const QVariantMap &values,
                                              const std::optional<QVariantMap> &profile)
    {
        Q_UNUSED(paneName);
        Q_UNUSED(values);
        Q_UNUSED(profile);
        return {};
    }
    /// The values the options start with (internal form).
    virtual QVariantMap defaultSettings() { return {}; }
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
    QList<OptionRow> optionRowsOfPane(const QString &paneName, const QVariantMap &values,
                                      const std::optional<QVariantMap> &profile) override;
    QVariantMap defaultSettings() override;

private:
    PanePlugInMgr &m_host;
};

/// The interface over the application's plug-in host, made on first use.
PrintOptionTreeHost &sharedPrintOptionTreeHost();

} // namespace lobpress::plugins
