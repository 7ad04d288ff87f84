// The operations that only the plug-ins call: PPD texts, option values through the
// rule engine and registration of their controls (the print server's resource
// lists are PanePlugInMgrServerLists.cpp).
#include "Lobpress/plugins/PanePlugInMgr.h"

#include "Common/BundleSupport.h"
#include "Lobpress/plugins/PanePlugInControlHost.h"
#include "Lobpress/plugins/PlugInCall.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"

namespace lobpress::plugins {

namespace {

// Profile item information keys.
const QString kProfileControlKey = QStringLiteral("profileUiControl");
const QString kProfileMaxKey = QStringLiteral("profileNo_Max");
// The keys must match the panes' maps letter for letter, this spelling included: a key that
// differs finds nothing and the pattern arrives as an empty string.
const QString kProfilePatternKey = QStringLiteral("fmtOptionKeywod");

} // namespace

// Calls the environment's function each time and stores nothing, so a changed destination shows at
// the next call. The function must be set by then, since calling an empty std::function throws.
QString PanePlugInMgr::destinationAddress() const
{
    return m_env.destinationAddress();
}

// Only the server-setting flag counts: true gives false and false gives true, whatever the job
// flag, file type and other switches are.
bool PanePlugInMgr::_isEnable(int, int, bool useServerSetting, bool, bool) const
{
    return !useServerSetting;
}

QVariantMap PanePlugInMgr::resloveConflictAlertDuplex(const QVariant &, const QVariant &, const QVariant &)
{
    return {};
}

// -------------------------------------------------------------- PPD texts

bool PanePlugInMgr::isExistsInPpd(const QString &mainKeyword, const QString &optionKeyword)
{
    // A null main keyword never reaches the PPD, and it gets the same answer as having no PPD:
    // false.
    PpdFileExt *ppd = mainKeyword.isNull() ? nullptr : ppdInformation();
    if (!ppd)
        return false;
    // Null, not empty, selects the question about the main keyword alone; an empty but non-null
    // option keyword is looked up as an option.
    return optionKeyword.isNull() ? ppd->isExists(mainKeyword) : ppd->isExists(mainKeyword, optionKeyword);
}

void PanePlugInMgr::getAlias(QString *mainAlias, QString *optionAlias, const QString &mainKeyword,
                             const QString &optionKeyword)
{
    // Results are collected in locals and written last, so both outputs are overwritten even
    // without a PPD (then with null strings), and an output may be the same string as one of the
    // keywords.
    QString main, option;
    PpdFileExt *ppd = mainKeyword.isNull() ? nullptr : ppdInformation();
    if (ppd) {
        main = ppd->mainAlias(mainKeyword);
        if (!optionKeyword.isNull())
            option = ppd->optionAlias(mainKeyword, optionKeyword);
    }
    // Either pointer may be null when the caller wants only the other text.
    if (mainAlias)
        *mainAlias = main;
    if (optionAlias)
        *optionAlias = option;
}

// This overload takes the text from the localized strings without asking the PPD; the one with a
// bundle asks the PPD first.
QString PanePlugInMgr::_mainAlias(const QString &mainKeyword)
{
    return BSLocalizedString(mainKeyword);
}

QString PanePlugInMgr::_localizedStringInPlugin(const QString &key, const platform::Bundle *bundle)
{
    // Without a bundle the answer is a null string, not the key itself.
    if (!bundle)
        return {};
    return bundle->localizedString(key);
}

QString PanePlugInMgr::_mainAlias(const QString &mainKeyword, const platform::Bundle *bundle, PanePlugInInterface *)
{
    if (PpdFileExt *ppd = ppdInformation()) {
        // Only a null alias falls through to the plug-in's own strings; an empty alias from the
        // PPD is returned as it is.
        const QString alias = ppd->mainAlias(mainKeyword);
        if (!alias.isNull())
            return alias;
    }
    return _localizedStringInPlugin(mainKeyword, bundle);
}

// ---------------------------------------------------------- option values

QString PanePlugInMgr::getStringValueFromKey(const QString &mainKeyword)
{
    return m_vktlMgr->getStringValue(mainKeyword);
}

void PanePlugInMgr::setStringValue(const QString &value, const QString &mainKeyword)
{
    // The engine takes the keyword first, the host interface the value first. Both are QString, so
    // the compiler would not notice a mix-up.
    m_vktlMgr->setStringValue(mainKeyword, value);
}

std::optional<QStringList> PanePlugInMgr::setStringValueWithRestoreConfliction(const QString &value,
                                                                               const QString &mainKeyword)
{
    return m_vktlMgr->setStringValueWithRestoreConfliction(mainKeyword, value);
}

bool PanePlugInMgr::validateBeforeChange(const QString &mainKeyword, const QString &valueIf, const QString &name)
{
    return m_vktlMgr->validateBeforeChange(mainKeyword, valueIf, name);
}

void PanePlugInMgr::updateOldValue(const QString &mainKeyword)
{
    m_vktlMgr->updateOldValue(mainKeyword);
}

VKTLControl *PanePlugInMgr::getVKTLUIOneControl(const QList<VKTLControl *> &controls, const QString &mainKeyword)
{
    // The first match in list order wins, null entries are skipped, and child controls are not
    // searched.
    for (VKTLControl *control : controls)
        if (control && control->mainKeyword() == mainKeyword)
            return control;
    return nullptr;
}

namespace {

// Posts the main-keyword notification of the control, then those of its children:
// each post makes the rule engine validate that option.
void announce(platform::NotificationCenter &center, VKTLControl *control)
{
    center.post(control->mainKeyword());
    // Goes one level deep: children of a child are not announced. The control itself must not be
    // null, while null children are tolerated.
    for (VKTLControl *child : control->childControls())
        if (child)
            center.post(child->mainKeyword());
}

} // namespace

// Takes the centre from the rule engine's environment, so that controls are announced where that
// engine is configured to listen; the default centre serves when none is set.
platform::NotificationCenter &PanePlugInMgr::notificationCenter() const
{
    return m_env.ruleEngine.notificationCenter ? *m_env.ruleEngine.notificationCenter
                                               : platform::NotificationCenter::defaultCenter();
}

void PanePlugInMgr::setVktlUiToVktlMgr(VKTLControl *control)
{
    if (!control)
        return;
    // The control has to be in the engine before the announcement, because the post triggers
    // validation of its option. Unlike buildPaneUi(), nothing is noted in m_registeredControls
    // here.
    m_vktlMgr->addControl(control);
    announce(notificationCenter(), control);
}

void PanePlugInMgr::buildPaneUi(PanePlugInInterface *paneController, const platform::Bundle *bundle)
{
    if (!paneController)
        return;
    try {
        // Profile items need both a pane that implements PaneProfileInformations and an installed
        // control host. If either is missing, this part is skipped and the option controls are
        // still registered.
        if (auto *pane = dynamic_cast<PaneProfileInformations *>(paneController); pane && m_controlHost) {
            const QVariantMap informations = pane->profileUiInformations();
            for (auto it = informations.cbegin(); it != informations.cend(); ++it) {
                const QVariantMap info = it.value().toMap();
                // A value that is not a map converts to an empty one and is skipped here too.
                if (info.isEmpty())
                    continue;
                // Missing entries do not stop the item: they arrive as a null control, a maximum
                // of 0 or an empty pattern.
                m_controlHost->_addProfileItem(it.key(), info.value(kProfileControlKey).value<QObject *>(),
                                               info.value(kProfileMaxKey).toInt(),
                                               info.value(kProfilePatternKey).toString(), bundle);
            }
        }
        // If this call throws, the profile items added above stay, but no controls are registered
        // in this run.
        const QList<VKTLControl *> controls = paneController->getListVKTLUI();
        // Remembered per pane, so a pane that is replaced takes its controls out of
        // the engine with it.
        QList<VKTLControl *> &registered = m_registeredControls[paneController];
        for (VKTLControl *control : controls) {
            if (!control)
                continue;
            m_vktlMgr->addControl(control);
            // Building the same pane again hands its controls to the engine again but lists each
            // one only once here.
            if (!registered.contains(control))
                registered.append(control);
        }
        // A separate pass, so that every control of the pane is in the engine before the first
        // validation runs. With controls A and B, announcing A inside the loop above would
        // validate it while B was still unknown.
        for (VKTLControl *control : controls)
            if (control)
                announce(notificationCenter(), control);
    } catch (...) {
        // A pane that fails here keeps what it registered; the window goes on.
        logPlugInFailure(bundle ? bundle->bundlePath() : QStringLiteral("(no bundle)"), "buildPaneUi");
    }
}

} // namespace lobpress::plugins
