#pragma once
// The host as the option-pane plug-ins see it: the object they get in
// initializePanel() and call back for the PPD, the panes, the option values and
// the print server's resource lists. Abstract, so a plug-in calls it through its
// virtual table and never needs the host's symbols. Main thread only.
//
// Texts: a null QString stands for "none" (nil); option values are texts.

#include "Common/WebService/PrintService/WebServiceClient.h"
#include "Lobpress/options/IOTOptionUpdater.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

class PpdFileExt;
class QWidget;
class VKTLControl;

namespace platform {
class Bundle;
}

namespace lobpress::plugins {

class PanePlugInInterface;
class PanePlugInControlHost;

class PanePlugInHostInterface
{
public:
    // --- panes, settings and state ---------------------------------------------
    /// The product's PPD, opened on first use; null when it cannot be opened.
    virtual PpdFileExt *ppdInformation() = 0;
    /// Reads the panes tree afresh, loads the plug-ins again, reopens the PPD under
    /// `ppdResourceName` when one was open and asks every pane for its view.
    virtual bool rebuildPanes(const QString &ppdResourceName, const QString &panesTreeName) = 0;
    /// Loads <name>.bundle directly in the PlugIns folder, without a role.
    virtual PanePlugInInterface *_loadPaneControllerWithName(const QString &bundleName) = 0;
    /// The controller of a pane name ("Name" or "Name+Role"); its view is asked first.
    virtual PanePlugInInterface *paneControllerOfBundleName(const QString &paneName) = 0;
    /// The role the controller was loaded in; null without one.
    virtual QString roleName(const PanePlugInInterface *paneController) = 0;
    virtual const platform::Bundle *_bundleForPlugInWithName(const QString &paneName) = 0;
    /// Appends the pane names of a panes-tree item and its descendants, depth first.
    virtual void _populatePlugInNamesArray(QStringList &names, const QVariantMap &item) = 0;
    /// The item unchanged: dependencies are never expanded.
    virtual QVariantMap resolveItem(const QVariantMap &item, bool expandDependency) = 0;
    virtual QVariantMap resolveItem(const QVariantMap &item) = 0;
    /// Registers the pane's option controls with the rule engine and validates them.
    virtual void buildPaneUi(PanePlugInInterface *paneController, const platform::Bundle *bundle) = 0;
    /// Stores the profile path and tells every pane.
    virtual void _setProfilePath(const QString &profilePath) = 0;
    virtual void setHostName(const QString &hostName) = 0;
    virtual QString getHostName() const = 0;
    /// The current destination's server address; null without a destination.
    virtual QString destinationAddress() const = 0;
    /// The host's control-description plist named by Info.plist "OVPOD", when it exists.
    virtual QString getUIFilePath() const = 0;
    /// The value of "OVPOD" itself.
    virtual QString isPOD() const = 0;
    virtual bool isHiddenNumCopies() const = 0;
    virtual bool isHiddenDuplex() const = 0;
    virtual bool isHiddenCollate() const = 0;
    virtual bool isForPDE() const = 0;
    virtual void setParentWindow(QWidget *window) = 0;
    /// True exactly when the server's own settings are not used.
    virtual bool _isEnable(int jobFlag, int fileType, bool useServerSetting, bool sameSettingForNext,
                           bool unifiedFileType) const = 0;
    virtual QVariantMap resloveConflictAlertDuplex(const QVariant &duplex, const QVariant &mediaType,
                                                   const QVariant &order) = 0;

    // --- PPD texts ----------------------------------------------------------------
    virtual bool isExistsInPpd(const QString &mainKeyword, const QString &optionKeyword) = 0;
    /// The PPD's texts of the option and (when given) of its choice; nulls without a main keyword.
    virtual void getAlias(QString *mainAlias, QString *optionAlias, const QString &mainKeyword,
                          const QString &optionKeyword) = 0;
    /// The application's localized text of the main keyword.
    virtual QString _mainAlias(const QString &mainKeyword) = 0;
    /// The bundle's default strings table entry; the key when missing; null without bundle.
    virtual QString _localizedStringInPlugin(const QString &key, const platform::Bundle *bundle) = 0;
    /// The PPD's text of the option, else the bundle's text for the keyword.
    virtual QString _mainAlias(const QString &mainKeyword, const platform::Bundle *bundle,
                               PanePlugInInterface *paneController) = 0;

    // --- option values through the rule engine -----------------------------------
    virtual QString getStringValueFromKey(const QString &mainKeyword) = 0;
    /// Every control of the keyword; no rules, no notifications.
    virtual void setStringValue(const QString &value, const QString &mainKeyword) = 0;
    /// The keywords restored on the way; nullopt when nothing conflicted.
    virtual std::optional<QStringList> setStringValueWithRestoreConfliction(const QString &value,
                                                                            const QString &mainKeyword) = 0;
    virtual bool validateBeforeChange(const QString &mainKeyword, const QString &valueIf, const QString &name) = 0;
    virtual void updateOldValue(const QString &mainKeyword) = 0;
    /// Registers the control (and its children) and validates their keywords.
    virtual void setVktlUiToVktlMgr(VKTLControl *control) = 0;
    /// The first control of the list under the keyword.
    virtual VKTLControl *getVKTLUIOneControl(const QList<VKTLControl *> &controls, const QString &mainKeyword) = 0;
    /// The widget side of the host (building and reading controls, menus, images);
    /// null while the option-control library has not installed it.
    virtual PanePlugInControlHost *controlHost() = 0;

    // --- the print server's resource lists ------------------------------------------
    // Rows as the resource service gives them; nullopt without a destination, no
    // rows when the server does not answer. Each call waits for its reply while the
    // event loop keeps running.
    virtual std::optional<ResourceRows> getCalibFileList() = 0;
    virtual std::optional<ResourceRows> getDeviceLinkFileList() = 0;
    virtual std::optional<ResourceRows> getUserTrcProfileList() = 0;
    virtual std::optional<ResourceRows> getDensityAdjustProfileList() = 0;
    virtual std::optional<ResourceRows> getFontList() = 0;
    virtual std::optional<ResourceRows> getImpositionFileList() = 0;
    virtual std::optional<ResourceRows> getNormalizerFileList() = 0;
    virtual std::optional<ResourceRows> getTrappingFileList() = 0;
    virtual std::optional<ResourceRows> getWaterMarkFileList() = 0;
    virtual std::optional<ResourceRows> getFormFileList() = 0;
    virtual std::optional<ResourceRows> getPagenationFileList() = 0;
    virtual std::optional<ResourceRows> getCustomNoteFileList() = 0;
    virtual std::optional<ResourceRows> getNoteFileList() = 0;
    virtual std::optional<ResourceRows> getPrePostDeviceList() = 0;
    virtual std::optional<ResourceRows> getJobFolderList() = 0;
    virtual std::optional<ResourceRows> getDeviceList() = 0;
    virtual std::optional<ResourceRows> getFeederInfoList() = 0;
    virtual std::optional<ResourceRows> getStackerInfoList() = 0;

    // --- device capabilities and popup items (interface version 2) -----------------
    // The device-capability mapping (IOTOptionUpdater) and the popup-item calls of
    // the option controls, for a pane's own option controls (those of its
    // getListVKTLUI(), children included); a control that is no popup control is
    // left alone.
    virtual bool isEnableWithDict(const QVariantMap &device, const QStringList &keys) = 0;
    /// Keeps the positions some present capability allows; hides the popup when none is.
    virtual bool updatePopupButtonComponent(VKTLControl *control, const QVariantMap &device,
                                            const QList<QStringList> &keyDevices,
                                            const QList<QStringList> &keyOptions) = 0;
    virtual void updatePopupButtonComponent(VKTLControl *control, const QStringList &removeItems) = 0;
    virtual void getOutputTrayArray(PopupPairs &output, const QVariantList &input) = 0;
    virtual void getInputSlotArray(PopupPairs &output, const QVariantList &input, const QStringList &preKey,
                                   const QStringList &suffKey, bool isInputSlot, bool hasTrayInterposer) = 0;
    virtual void updateInputSlotVKTLUI(VKTLControl *control, const PopupPairs &pairs) = 0;
    virtual void getStapleOptionsWithKeyDevices(QList<QStringList> &keyDevices, QList<QStringList> &keyOptions) = 0;
    virtual void getPunchOptionsWithKeyDevices(QList<QStringList> &keyDevices, QList<QStringList> &keyOptions) = 0;
    virtual void getFoldOptionsWithKeyDevices(QList<QStringList> &keyDevices, QList<QStringList> &keyOptions) = 0;
    virtual void getCreaseModeOptionsWithKeyDevices(QList<QStringList> &keyDevices, QList<QStringList> &keyOptions) = 0;
    /// Replaces a popup control's items by the pairs (texts localized by the control).
    virtual void setPopupButtonArray(VKTLControl *control, const PopupPairs &pairs) = 0;
    /// Rebuilds a popup control's items from its own choices without these values.
    virtual void removePopupButtonArray(VKTLControl *control, const QStringList &values) = 0;

protected:
    ~PanePlugInHostInterface() = default;
};

} // namespace lobpress::plugins
