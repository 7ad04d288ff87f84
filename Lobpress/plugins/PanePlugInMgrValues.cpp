// The option values of all panes at once: gathering them, the defaults, restoring a
// saved set into every pane, the check before a job is queued, and the texts of
// numbered profile items.
#include "Lobpress/plugins/PanePlugInMgr.h"

#include "Common/Alerts.h"
#include "Common/BundleSupport.h"
#include "Lobpress/plugins/ProfileNumbering.h"
#include "platform/Exception.h"
#include "platform/SystemLog.h"

#include <QLatin1StringView>
#include <array>

namespace lobpress::plugins {

namespace {

const QString kPagePaneName = QStringLiteral("Page");
constexpr double kProgressStepPerPane = 1.0;

const QString kColorModelKeyword = QStringLiteral("ColorModel");
const QString kFirstCmykModel = QStringLiteral("CMYK1");
const QString kSecondCmykModel = QStringLiteral("CMYK2");

const QString kFormNumberKeyword = QStringLiteral("OVFormNo");
const QString kProfileLeftValueKey = QStringLiteral("fmtProfileLeftValue");
const QString kNumberPlaceholder = QStringLiteral("%d");

const QString kConsistencyMessageKey = QStringLiteral("Alert_ChkMsg");
const QString kOkButton = QStringLiteral("OK");
const QString kAlertLineEnd = QStringLiteral("\r");

const QString kUnknownExceptionName = QStringLiteral("Exception");
const QString kUnknownExceptionReason = QStringLiteral("unknown exception");

// An option that needs a companion value: when one of `triggers` is exactly
// `triggerValue`, `required` must have a value. `onlyWhenSet` (optional) names an
// option that must be set and not "Off" for the rule to apply at all.
struct ConsistencyRule
{
    std::array<QLatin1StringView, 2> triggers; // the second may be empty
    QLatin1StringView triggerValue;
    QLatin1StringView required;
    QLatin1StringView alertKey;
    QLatin1StringView onlyWhenSet = {};
};

const QLatin1StringView kOff("Off");
const QLatin1StringView kTrue("True");
const QLatin1StringView kTrayStock("TrayStock");
const QLatin1StringView kAppoint("Appoint");
const QLatin1StringView kTemplate("Template");
const QLatin1StringView kUseForm("UseForm");

// Tested in this order; the alert names the failed ones in the same order.
const ConsistencyRule kConsistencyRules[] = {
    {{QLatin1StringView("SecurityPrint")},
     kTrue,
     QLatin1StringView("SecurityPrintPassword"),
     QLatin1StringView("Alert_SecurityPrintPassword")},
    {{QLatin1StringView("MailNotifyJobEnd")},
     kTrue,
     QLatin1StringView("MailAddress"),
     QLatin1StringView("Alert_MailAddress")},
    {{QLatin1StringView("OVInputSlot")},
     kTrayStock,
     QLatin1StringView("StockName"),
     QLatin1StringView("Alert_StockName")},
    {{QLatin1StringView("PhysicalPageRangeMode")},
     kAppoint,
     QLatin1StringView("PhysicalPageRange"),
     QLatin1StringView("Alert_PhysicalPageRange")},
    {{QLatin1StringView("RecordSpec")},
     kTrue,
     QLatin1StringView("RecordSpecNumber"),
     QLatin1StringView("Alert_RecordSpecNumber"),
     QLatin1StringView("RecordDiv")},
    {{QLatin1StringView("LogicalPageRangeMode")},
     kAppoint,
     QLatin1StringView("LogicalPageRange"),
     QLatin1StringView("Alert_LogicalPageRange")},
    {{QLatin1StringView("BlankPapersFrontTray")},
     kTrayStock,
     QLatin1StringView("BlankPapersFrontStockName"),
     QLatin1StringView("Alert_BlankPapersFrontStockName")},
    {{QLatin1StringView("BlankPapersBackTray")},
     kTrayStock,
     QLatin1StringView("BlankPapersBackStockName"),
     QLatin1StringView("Alert_BlankPapersBackStockName")},
    {{QLatin1StringView("SeparatorsTray")},
     kTrayStock,
     QLatin1StringView("SeparatorsStockName"),
     QLatin1StringView("Alert_SeparatorsStockName")},
    {{QLatin1StringView("ImpositionMode"), QLatin1StringView("ImpositionMode_ImpositionCustomMode")},
     kTemplate,
     QLatin1StringView("ImpositionTemplate"),
     QLatin1StringView("Alert_ImpositionTemplate")},
    {{QLatin1StringView("Imposition1stTray")},
     kTrayStock,
     QLatin1StringView("Imposition1stStockName"),
     QLatin1StringView("Alert_Imposition1stStockName")},
    {{QLatin1StringView("ImpositionVariablePrintMode")},
     kUseForm,
     QLatin1StringView("ImpositionFormName"),
     QLatin1StringView("Alert_ImpositionFormName")},
    {{QLatin1StringView("ImpositionPaginationMode")},
     kTemplate,
     QLatin1StringView("ImpositionPaginationTemplate"),
     QLatin1StringView("Alert_ImpositionPaginationTemplate")},
    {{QLatin1StringView("ImpositionWaterMark")},
     kTrue,
     QLatin1StringView("ImpositionWaterMarkName"),
     QLatin1StringView("Alert_ImpositionWaterMarkName")},
    {{QLatin1StringView("PaginationMode")},
     kTemplate,
     QLatin1StringView("PaginationTemplate"),
     QLatin1StringView("Alert_PaginationTemplate")},
    {{QLatin1StringView("VariablePrintMode")},
     kUseForm,
     QLatin1StringView("FormName"),
     QLatin1StringView("Alert_FormName")},
    {{QLatin1StringView("WaterMark")},
     kTrue,
     QLatin1StringView("WaterMarkName"),
     QLatin1StringView("Alert_WaterMarkName")},
    {{QLatin1StringView("OptionMemo")},
     kTrue,
     QLatin1StringView("OptionMemoFile"),
     QLatin1StringView("Alert_OptionMemoFile")},
    {{QLatin1StringView("UserDefineMemo")},
     kTrue,
     QLatin1StringView("UserDefineMemoFile"),
     QLatin1StringView("Alert_UserDefineMemoFile")},
    {{QLatin1StringView("MemoComment")},
     kTrue,
     QLatin1StringView("MemoCommentContent"),
     QLatin1StringView("Alert_MemoCommentContent")},
    {{QLatin1StringView("ImageUserAdjust")},
     kTrue,
     QLatin1StringView("ImageUserAdjustName"),
     QLatin1StringView("Alert_ImageUserAdjustName")},
    {{QLatin1StringView("TextUserAdjust")},
     kTrue,
     QLatin1StringView("TextUserAdjustName"),
     QLatin1StringView("Alert_TextUserAdjustName")},
};

// The value's text; "" for an absent value.
QString valueText(const QVariantMap &values, QLatin1StringView key)
{
    return values.value(QString(key)).toString();
}

bool fails(const ConsistencyRule &rule, const QVariantMap &values)
{
    if (!rule.onlyWhenSet.isEmpty()) {
        const QString gate = valueText(values, rule.onlyWhenSet);
        if (gate.isEmpty() || gate == kOff)
            return false;
    }
    bool triggered = false;
    for (QLatin1StringView trigger : rule.triggers)
        if (!trigger.isEmpty() && valueText(values, trigger) == rule.triggerValue)
            triggered = true;
    return triggered && valueText(values, rule.required).isEmpty();
}

// Substitutes the number for the first "%d" of a key format. The format comes
// from a pane, so it is never handed to a printf-style formatter.
QString keyForNumber(const QString &format, int number)
{
    QString key = format;
    const qsizetype at = key.indexOf(kNumberPlaceholder);
    if (at >= 0)
        key.replace(at, kNumberPlaceholder.size(), QString::number(number));
    return key;
}

} // namespace

// ---------------------------------------------------------------- gathering

std::optional<QVariantMap> PanePlugInMgr::gatherPrintOptionValues(int, int, bool useServerSetting, bool, bool)
{
    // The server's own settings: the job carries no options at all.
    if (useServerSetting || !m_vktlMgr)
        return std::nullopt;
    return m_vktlMgr->getAllValueDictionary();
}

// ----------------------------------------------------------------- defaults

void PanePlugInMgr::captureDefaults()
{
    if (!m_defaultDictionary && m_plugInTable)
        m_defaultDictionary = m_vktlMgr->getAllValueDictionary();
}

void PanePlugInMgr::captureDefaultsOnceBuilt()
{
    if (m_defaultDictionary || !m_plugInTable)
        return;
    // Panes register their controls as their views are built: the defaults are
    // the values of all panes before anybody changed one.
    while (loadPanelView()) {}
    captureDefaults();
}

QVariantMap PanePlugInMgr::_defaultValueDictionary()
{
    captureDefaultsOnceBuilt();
    // Without panes there is nothing to hold yet: the values as they are.
    return m_defaultDictionary ? *m_defaultDictionary : m_vktlMgr->getAllValueDictionary();
}

QVariantMap PanePlugInMgr::defaultSettings()
{
    return _defaultValueDictionary();
}

QString PanePlugInMgr::_defaultOptionKeyword(const QString &mainKeyword)
{
    const QVariant value = _defaultValueDictionary().value(mainKeyword);
    if (!value.isValid())
        return {};
    const QString text = value.toString();
    if (mainKeyword == kColorModelKeyword && text == kFirstCmykModel) {
        PpdFileExt *ppd = ppdInformation();
        if (ppd && ppd->isExists(kColorModelKeyword, kSecondCmykModel))
            return kSecondCmykModel;
    }
    return text;
}

// ------------------------------------------------------------------ restore

bool PanePlugInMgr::restorePrintOptionValues(const std::optional<QVariantMap> &values)
{
    if (!m_plugInTable || m_plugInTable->isEmpty() || !values)
        return true;
    captureDefaultsOnceBuilt();
    QString name, reason;
    try {
        restoreIntoPanes(*values);
        return true;
    } catch (const platform::Exception &e) {
        name = e.name();
        reason = e.reason();
    } catch (const std::exception &e) {
        name = kUnknownExceptionName;
        reason = QString::fromLocal8Bit(e.what());
    } catch (...) {
        name = kUnknownExceptionName;
        reason = kUnknownExceptionReason;
    }
    platform::log::write(
        QStringLiteral("### ## exception caught in restorePrintOptionValues %1: %2").arg(name, reason));
    // Once for the whole restore: the panes after the failing one were not restored.
    ExceptionAlert(platform::Exception(name, reason));
    return false;
}

void PanePlugInMgr::restoreIntoPanes(const QVariantMap &values)
{
    m_vktlMgr->setSettings(values);
    for (const QString &paneName : paneNames()) {
        PanePlugInInterface *controller = m_plugInTable->value(paneName).paneConroller;
        if (!controller)
            continue;
        if (paneName == kPagePaneName)
            if (auto *page = dynamic_cast<PaneAutomaticTraySelection *>(controller))
                page->writeAutomaticPapaerTraySelection();
        controller->panelView(); // built now; a pane that cannot ends the restore
        if (m_loadingProgress)
            m_loadingProgress->incrementValue(kProgressStepPerPane);
    }
}

// -------------------------------------------------------- consistency check

bool PanePlugInMgr::isPrintOptionConsistencyCheck(const QVariantMap &values)
{
    QString missing;
    for (const ConsistencyRule &rule : kConsistencyRules)
        if (fails(rule, values))
            missing += BSLocalizedString(QString(rule.alertKey)) + kAlertLineEnd;
    if (missing.isEmpty())
        return true;
    // The translations are shown as they stand: a "%" in them is plain text.
    platform::AlertRequest alert = SimpleAlertObject(missing, BSLocalizedString(kConsistencyMessageKey));
    alert.buttons = QStringList{kOkButton};
    platform::runAlert(alert);
    return false;
}

// ------------------------------------------------------- profile item texts

QString PanePlugInMgr::_optionAliasForProfile(const QString &mainKeyword, const QString &optionKeyword,
                                              const QString &optionAlias, const platform::Bundle *bundle,
                                              PanePlugInInterface *, const QVariantMap &profileUiInfo,
                                              const std::optional<QVariantMap> &profileDictionary)
{
    // The prefixes come from the PPD's last numbered choice, else from the keyword asked for.
    PpdFileExt *ppd = ppdInformation();
    const QStringList choices = ppd ? ppd->optionKeywords(mainKeyword) : QStringList();
    QString keywordPrefix, textPrefix;
    if (!choices.isEmpty()) {
        const QStringList texts = ppd->optionAliases(mainKeyword);
        const profile::NumberedItem last = profile::splitNumberedItem(choices.last(),
                                                                      texts.isEmpty() ? QString() : texts.last());
        keywordPrefix = last.keywordPrefix;
        textPrefix = last.textPrefix;
    } else {
        keywordPrefix = profile::splitNumberedItem(optionKeyword, QString()).keywordPrefix;
        if (!keywordPrefix.isEmpty())
            textPrefix = _localizedStringInPlugin(keywordPrefix, bundle);
    }

    if (mainKeyword != kFormNumberKeyword
        && (optionKeyword.isNull() || !optionKeyword.startsWith(keywordPrefix) || optionAlias.isNull()))
        return {};
    const qsizetype digit = profile::firstDigit(optionAlias);
    if (digit < 0)
        return {};
    const QString numberText = optionAlias.mid(digit);
    if (!profileDictionary)
        return textPrefix + numberText;

    const QVariant info = profileUiInfo.value(mainKeyword);
    if (!info.isValid())
        return {};
    const QString format = info.toMap().value(kProfileLeftValueKey).toString();
    if (format.isNull())
        return {};
    const QVariant name = profileDictionary->value(keyForNumber(format, profile::leadingNumber(numberText)));
    // No entry for the number: the caller keeps the text it has.
    if (!name.isValid())
        return {};
    return numberText + QLatin1Char('-') + name.toString();
}

} // namespace lobpress::plugins
