#pragma once
// The option-pane plug-in host: loads the bundles of the application's PlugIns
// folder (once per role the panes tree gives a bundle), keeps the table of pane
// controllers, builds their views one per idle tick, forwards window events to the
// panes, owns the rule engine and the product's PPD, and is the object the panes
// call back (PanePlugInHostInterface). Main thread only.

#include "Lobpress/options/PpdFileExt.h"
#include "Lobpress/options/VKTLMgr.h"
#include "Lobpress/plugins/LoadingProgress.h"
#include "Lobpress/plugins/PanePlugInHostInterface.h"
#include "Lobpress/plugins/PanePlugInInterface.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class Bundle;
class NotificationCenter;
} // namespace platform

namespace lobpress::plugins {

class PlugInBundle;

class PanePlugInMgr : public PanePlugInHostInterface
{
public:
    /// What the host reads and talks to; every member may be left empty for the
    /// application's own.
    struct Environment
    {
        /// The application bundle (PlugIns, Resources, Info.plist). Empty: the main bundle.
        QString applicationBundlePath;
        /// Resource names of the panes tree and of the PPD. Empty: the configuration's.
        std::function<QString()> panesTreeFileName;
        std::function<QString()> ppdFileName;
        /// The current destination's server address (null: none). Empty: the configuration's.
        std::function<QString()> destinationAddress;
        /// The rule engine's own environment (its isInitializedNetworkData is the host's).
        VKTLMgr::Environment ruleEngine;
    };

    /// One registered pane.
    struct PlugInEntry
    {
        PanePlugInInterface *paneConroller = nullptr;
        const PlugInBundle *bundle = nullptr;
    };

    /// Name of the exception raised when panes are addressed before any was loaded.
    static inline const QString kInternalInconsistencyException = QStringLiteral("NSInternalInconsistencyException");

    /// The process-wide host, made on first use.
    static PanePlugInMgr &sharedInstance();

    PanePlugInMgr();
    explicit PanePlugInMgr(Environment environment);
    ~PanePlugInMgr();
    PanePlugInMgr(const PanePlugInMgr &) = delete;
    PanePlugInMgr &operator=(const PanePlugInMgr &) = delete;

    // --- loading and building ---------------------------------------------------
    /// Loads every bundle below the PlugIns folder; true when at least one pane is registered.
    bool loadPlugIns();
    /// Builds the next pane's view; false once every pane has been asked.
    bool loadPanelView();
    /// The panes tree, read once; nullopt (logged) while it cannot be read.
    std::optional<QVariantMap> panesTreeDictionary();
    QWidget *panelViewOfBundleName(const QString &paneName);
    QString panelNameOfBundleName(const QString &paneName);
    /// The option controls of a pane, each followed by its children, depth first
    /// (its view is built first); empty for an unknown pane or one that throws.
    QList<VKTLControl *> optionControlsOfPane(const QString &paneName);
    /// The pane's profile item information; empty when it has none or throws.
    QVariantMap profileUiInformationsOfPane(const QString &paneName);
    /// The controller's view; null for no controller or when it throws.
    QWidget *safeInvokePanelViewFor(PanePlugInInterface *paneController);
    bool getTabTreeView() const { return m_uiTabTreeView; }
    /// Pane names in the table's order (empty without a table).
    QStringList paneNames() const;
    bool hasPlugInTable() const { return m_plugInTable.has_value(); }
    bool hasOpenPpd() const { return m_ppdFile != nullptr; }

    // --- window events --------------------------------------------------------------
    void willShowAllBundle();
    /// Throws platform::Exception when no pane was ever registered.
    void updateEnabledStates(int fileType, bool unifiedFileType, bool useServerSetting, bool sameSettingForNext);
    void updateEnabledStatesByBundleName(const QString &paneName, int fileType, bool unifiedFileType,
                                         bool useServerSetting, bool sameSettingForNext);
    /// Throws platform::Exception when no pane was ever registered.
    void updateProfilesOfAllBundles(const QString &profilePath);
    void updateProfileByBundleName(const QString &paneName, const QString &profilePath);
    QString currentProfilePath() const { return m_currentProfilePath; }
    void setInitializedNetworkData(bool initialized) { m_isInitializedNetworkData = initialized; }
    bool isInitializedNetworkData() const { return m_isInitializedNetworkData; }

    VKTLMgr &vktlMgr() { return *m_vktlMgr; }
    /// Opens the PPD resource of that name (any type) in place of none; null on failure.
    PpdFileExt *_ppdFileWithName(const QString &resourceName);
    /// Installs the widget side of the host interface (not owned).
    void setControlHost(PanePlugInControlHost *controlHost) { m_controlHost = controlHost; }

    // --- option values (internal PPD-keyword form) -----------------------------------
    /// Every registered option's value, for a job or a saved setting; nullopt when the
    /// server's own settings are used. Only `useServerSetting` changes the answer.
    std::optional<QVariantMap> gatherPrintOptionValues(int jobFlag, int fileType, bool useServerSetting,
                                                       bool sameSettingForNext, bool unifiedFileType);
    /// The values the panes had when their views were all built (they are built
    /// first when they are not yet); kept until the panes are rebuilt.
    QVariantMap defaultSettings();
    QVariantMap _defaultValueDictionary();
    /// The default of one option; null when it has none. A "CMYK1" colour model
    /// answers "CMYK2" where the PPD offers that.
    QString _defaultOptionKeyword(const QString &mainKeyword);
    /// Sets the values through the rule engine, then builds every pane's view,
    /// stepping the loading progress once per pane. Nothing to do (no panes, no
    /// values) answers true; a failure is logged, shown once and answers false.
    bool restorePrintOptionValues(const std::optional<QVariantMap> &values);
    /// Checks a job's values (canonical form) for options that need a companion
    /// value; shows one alert naming every missing one and answers false then.
    bool isPrintOptionConsistencyCheck(const QVariantMap &values);
    /// The text of a numbered profile item; null when it cannot be given.
    /// `profileDictionary` (nullopt: none) supplies the names behind the numbers.
    QString _optionAliasForProfile(const QString &mainKeyword, const QString &optionKeyword, const QString &optionAlias,
                                   const platform::Bundle *bundle, PanePlugInInterface *paneController,
                                   const QVariantMap &profileUiInfo,
                                   const std::optional<QVariantMap> &profileDictionary);
    /// The loading-progress window the restore steps (not owned; null: none).
    void setLoadingProgress(LoadingProgress *progress) { m_loadingProgress = progress; }

    // --- host interface ---------------------------------------------------------------
    PpdFileExt *ppdInformation() override;
    bool rebuildPanes(const QString &ppdResourceName, const QString &panesTreeName) override;
    PanePlugInInterface *_loadPaneControllerWithName(const QString &bundleName) override;
    PanePlugInInterface *paneControllerOfBundleName(const QString &paneName) override;
    QString roleName(const PanePlugInInterface *paneController) override;
    const platform::Bundle *_bundleForPlugInWithName(const QString &paneName) override;
    void _populatePlugInNamesArray(QStringList &names, const QVariantMap &item) override;
    QVariantMap resolveItem(const QVariantMap &item, bool expandDependency) override;
    QVariantMap resolveItem(const QVariantMap &item) override;
    void buildPaneUi(PanePlugInInterface *paneController, const platform::Bundle *bundle) override;
    void _setProfilePath(const QString &profilePath) override;
    void setHostName(const QString &hostName) override { m_hostName = hostName; }
    QString getHostName() const override { return m_hostName; }
    QString destinationAddress() const override;
    QString getUIFilePath() const override { return m_uiFilePath; }
    QString isPOD() const override { return m_uiPOD; }
    bool isHiddenNumCopies() const override { return m_isHiddenNumCopies; }
    bool isHiddenDuplex() const override { return m_isHiddenDuplex; }
    bool isHiddenCollate() const override { return m_isHiddenCollate; }
    bool isForPDE() const override { return false; }
    void setParentWindow(QWidget *) override {}
    bool _isEnable(int jobFlag, int fileType, bool useServerSetting, bool sameSettingForNext,
                   bool unifiedFileType) const override;
    QVariantMap resloveConflictAlertDuplex(const QVariant &duplex, const QVariant &mediaType,
                                           const QVariant &order) override;

    bool isExistsInPpd(const QString &mainKeyword, const QString &optionKeyword) override;
    void getAlias(QString *mainAlias, QString *optionAlias, const QString &mainKeyword,
                  const QString &optionKeyword) override;
    QString _mainAlias(const QString &mainKeyword) override;
    QString _localizedStringInPlugin(const QString &key, const platform::Bundle *bundle) override;
    QString _mainAlias(const QString &mainKeyword, const platform::Bundle *bundle,
                       PanePlugInInterface *paneController) override;

    QString getStringValueFromKey(const QString &mainKeyword) override;
    void setStringValue(const QString &value, const QString &mainKeyword) override;
    std::optional<QStringList> setStringValueWithRestoreConfliction(const QString &value,
                                                                    const QString &mainKeyword) override;
    bool validateBeforeChange(const QString &mainKeyword, const QString &valueIf, const QString &name) override;
    void updateOldValue(const QString &mainKeyword) override;
    void setVktlUiToVktlMgr(VKTLControl *control) override;
    VKTLControl *getVKTLUIOneControl(const QList<VKTLControl *> &controls, const QString &mainKeyword) override;
    PanePlugInControlHost *controlHost() override { return m_controlHost; }

    std::optional<ResourceRows> getCalibFileList() override;
    std::optional<ResourceRows> getDeviceLinkFileList() override;
    std::optional<ResourceRows> getUserTrcProfileList() override;
    std::optional<ResourceRows> getDensityAdjustProfileList() override;
    std::optional<ResourceRows> getFontList() override;
    std::optional<ResourceRows> getImpositionFileList() override;
    std::optional<ResourceRows> getNormalizerFileList() override;
    std::optional<ResourceRows> getTrappingFileList() override;
    std::optional<ResourceRows> getWaterMarkFileList() override;
    std::optional<ResourceRows> getFormFileList() override;
    std::optional<ResourceRows> getPagenationFileList() override;
    std::optional<ResourceRows> getCustomNoteFileList() override;
    std::optional<ResourceRows> getNoteFileList() override;
    std::optional<ResourceRows> getPrePostDeviceList() override;
    std::optional<ResourceRows> getJobFolderList() override;
    std::optional<ResourceRows> getDeviceList() override;
    std::optional<ResourceRows> getFeederInfoList() override;
    std::optional<ResourceRows> getStackerInfoList() override;

    bool isEnableWithDict(const QVariantMap &device, const QStringList &keys) override;
    bool updatePopupButtonComponent(VKTLControl *control, const QVariantMap &device,
                                    const QList<QStringList> &keyDevices,
                                    const QList<QStringList> &keyOptions) override;
    void updatePopupButtonComponent(VKTLControl *control, const QStringList &removeItems) override;
    void getOutputTrayArray(PopupPairs &output, const QVariantList &input) override;
    void getInputSlotArray(PopupPairs &output, const QVariantList &input, const QStringList &preKey,
                           const QStringList &suffKey, bool isInputSlot, bool hasTrayInterposer) override;
    void updateInputSlotVKTLUI(VKTLControl *control, const PopupPairs &pairs) override;
    void getStapleOptionsWithKeyDevices(QList<QStringList> &keyDevices, QList<QStringList> &keyOptions) override;
    void getPunchOptionsWithKeyDevices(QList<QStringList> &keyDevices, QList<QStringList> &keyOptions) override;
    void getFoldOptionsWithKeyDevices(QList<QStringList> &keyDevices, QList<QStringList> &keyOptions) override;
    void getCreaseModeOptionsWithKeyDevices(QList<QStringList> &keyDevices, QList<QStringList> &keyOptions) override;
    void setPopupButtonArray(VKTLControl *control, const PopupPairs &pairs) override;
    void removePopupButtonArray(VKTLControl *control, const QStringList &values) override;

    // --- names ------------------------------------------------------------------------
    static QString _composeBundleName(const QString &bundleName, const QString &roleName);
    /// Splits at the first "+": the bundle name, and the role (null without one).
    static void _separateBundleName(const QString &paneName, QString *bundleName, QString *roleName);

private:
    void readApplicationSettings();
    QString plugInsFolder() const;
    QMap<QString, QStringList> _gatherPlugInRoleNames();
    void gatherRoles(const QVariantMap &item, QMap<QString, QStringList> &roles) const;
    PanePlugInInterface *_loadPaneControllerAtPath(const QString &bundlePath, const QString &roleName);
    const PlugInBundle *openBundle(const QString &bundlePath);
    void registerPane(const QString &paneName, std::unique_ptr<PanePlugInInterface> controller,
                      const PlugInBundle *bundle);
    void retire(PanePlugInInterface *controller);
    void requireTable() const;
    platform::NotificationCenter &notificationCenter() const;
    /// Holds the defaults, building the pane views first that are not built yet.
    void captureDefaultsOnceBuilt();
    void captureDefaults();
    void restoreIntoPanes(const QVariantMap &values);
    /// One query of the server's lists, made with the client given for the address given.
    using ServerQuery = std::function<std::optional<ResourceRows>(WebServiceClient &, const QString &)>;
    /// One of the server's lists, through the showing round's memory when one runs;
    /// \a shownOnly names the columns that are shown and never sent back.
    std::optional<ResourceRows> serverList(const char *list, const ServerQuery &query,
                                           const QList<qsizetype> &shownOnly);
    std::optional<ResourceRows> jobResourceList(const char *list, qint32 resourceType);

    /// What the panes asked of the server while they were told the window shows.
    struct ShowingRound
    {
        std::map<QString, std::optional<ResourceRows>> lists;
        bool quiet = false; ///< the server did not reply: it is not asked again
    };

    Environment m_env;
    std::unique_ptr<platform::Bundle> m_applicationBundle;
    std::unique_ptr<VKTLMgr> m_vktlMgr;
    std::optional<QVariantMap> m_panesTreeDictionary;
    std::optional<QMap<QString, PlugInEntry>> m_plugInTable;
    std::unique_ptr<PpdFileExt> m_ppdFile;
    std::optional<QVariantMap> m_defaultDictionary;
    QString m_currentProfilePath;
    QString m_hostName;
    QString m_uiFilePath;
    QString m_uiPOD;
    bool m_uiTabTreeView = false;
    bool m_isHiddenNumCopies = false;
    bool m_isHiddenDuplex = false;
    bool m_isHiddenCollate = false;
    bool m_isInitializedNetworkData = false;
    std::optional<ShowingRound> m_showingRound;

    int m_panelViewCount = 0;
    PanePlugInControlHost *m_controlHost = nullptr;
    LoadingProgress *m_loadingProgress = nullptr;
    /// Every loaded bundle by its path; never unloaded.
    std::map<QString, std::unique_ptr<PlugInBundle>> m_bundles;
    /// The controllers in the table, owned.
    std::map<const PanePlugInInterface *, std::unique_ptr<PanePlugInInterface>> m_controllers;
    /// The option controls each controller registered through buildPaneUi().
    std::map<const PanePlugInInterface *, QList<VKTLControl *>> m_registeredControls;
    /// Controllers replaced in the table. One of them may be the caller of the
    /// rebuild that replaced it, so they go at the next pass of the event loop.
    std::vector<std::unique_ptr<PanePlugInInterface>> m_retired;
    QObject m_retireContext;
};

} // namespace lobpress::plugins
