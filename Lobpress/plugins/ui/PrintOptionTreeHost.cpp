/*
 * Passes the option tree's questions on to the plug-in host and builds the text rows shown for a
 * pane's options. Most methods hand their arguments straight to the wrapped host and return its
 * answer. The exception is optionRowsOfPane, which joins a pane's controls with the given values,
 * the defaults, the localized texts and the profile names. The adapter holds only a reference to
 * the host, so each call asks it afresh.
 */
#include "Lobpress/plugins/ui/PrintOptionTreeHost.h"

#include "Common/BundleSupport.h"
#include "Lobpress/options/ControlDescription.h"
#include "Lobpress/options/ui/ComOrvanelKV2R4_PluginVKTLUI.h"
#include "Lobpress/options/ui/VKTLSecureTextField.h"
#include "Lobpress/plugins/PanePlugInMgr.h"

namespace lobpress::plugins {

namespace {

// A boolean option's two values, and the keys of the texts shown for them.
const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");
const QString kOnKey = QStringLiteral("On");
const QString kOffKey = QStringLiteral("Off");
/// Shown for a password that is set: its text never leaves its field.
const QString kHiddenPassword = QStringLiteral("\u2022\u2022\u2022\u2022");

// The class of the text field decides, not the keyword; a control of another class, or one without
// a text field, gives false because both casts turn null into null.
bool isSecure(const VKTLControl *control)
{
    const auto *view = dynamic_cast<const ComOrvanelKV2R4_PluginVKTLUI *>(control);
    return view && qobject_cast<VKTLSecureTextField *>(view->textField());
}

} // namespace

std::optional<QVariantMap> PanePlugInMgrTreeHost::panesTree()
{
    // The tree the host loaded its panes from, so rows and panes always match.
    return m_host.panesTreeDictionary();
}

QVariantMap PanePlugInMgrTreeHost::resolveItem(const QVariantMap &item, bool expandDependency)
{
    // Without expansion the flag is left out rather than passed as false, so the host's
    // one-argument call decides how the item is resolved.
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
    // unifiedFileType goes last here but second in updateEnabledStates; the flags are all bool, so
    // a swapped pair would compile unnoticed.
    return m_host.gatherPrintOptionValues(jobFlag, fileType, useServerSetting, sameSettingForNext, unifiedFileType);
}

QList<PrintOptionTreeHost::OptionRow> PanePlugInMgrTreeHost::optionRowsOfPane(const QString &paneName,
                                                                              const QVariantMap &values,
                                                                              const std::optional<QVariantMap> &profile)
{
    QList<OptionRow> rows;
    const QList<VKTLControl *> controls = m_host.optionControlsOfPane(paneName);
    if (controls.isEmpty())
        return rows;
    const platform::Bundle *bundle = m_host._bundleForPlugInWithName(paneName);
    PanePlugInInterface *pane = m_host.paneControllerOfBundleName(paneName);
    const QVariantMap profileUi = m_host.profileUiInformationsOfPane(paneName);
    const QVariantMap defaults = m_host.defaultSettings();
    for (const VKTLControl *control : controls) {
        const QString keyword = control->mainKeyword();
        const QString alias = control->mainKeywordText();
        // Options the pane keeps for itself (no name shown) have no row either.
        if (alias.isEmpty())
            continue;
        // The given value wins over the default; a keyword found in neither gives an empty text.
        const QString value = values.value(keyword, defaults.value(keyword)).toString();
        QString text;
        // Tested before the value is compared, so a password that reads "True" becomes four
        // bullets here and not the text for On.
        if (isSecure(control)) {
            text = value.isEmpty() ? QString() : kHiddenPassword;
        } else if (value == kTrue || value == kFalse) {
            text = BSLocalizedString(value == kTrue ? kOnKey : kOffKey);
        } else if (const QString key = control->getOptionText(value); !key.isEmpty()) {
            // Choice texts live in the pane's control-text table, as the popup shows them.
            text = localizedControlText(bundle, key);
        } else {
            text = value;
        }
        if (profileUi.contains(keyword)) {
            // A null answer keeps the text found above, while an empty but non-null one replaces
            // it.
            const QString named = m_host._optionAliasForProfile(keyword, value, text, bundle, pane, profileUi, profile);
            if (!named.isNull())
                text = named;
        }
        rows.append({keyword, alias, text});
    }
    return rows;
}

QVariantMap PanePlugInMgrTreeHost::defaultSettings()
{
    return m_host.defaultSettings();
}

PrintOptionTreeHost &sharedPrintOptionTreeHost()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static PanePlugInMgrTreeHost host(PanePlugInMgr::sharedInstance());
    return host;
}

} // namespace lobpress::plugins
