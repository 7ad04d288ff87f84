// The rule engine's dialogs: their texts, translated through the "UI" strings
// table of the resource folder, and the modal alert that asks them.

#include "Lobpress/options/VKTLMgr.h"
#include "Lobpress/options/VKTLMgrDialogs_p.h"

#include "platform/Alert.h"
#include "platform/Bundle.h"

#include <QDir>
#include <QFile>

namespace {

// Composes the dialog texts of the rule engine and runs the alert that shows them. Each message
// builder fills a translated template with the option's name and adds one line per keyword from
// the ConflictInfo lists, asking the keyword's primary control for readable names and falling back
// to the raw keyword or value. Translation uses the environment's function when set, otherwise a
// strings table loaded at the first lookup and kept in m_uiStrings. The builders change no option
// value.
const QString kUiTable = QStringLiteral("UI.strings");

// These texts are also the lookup keys of the strings table, so rewording one here loses its
// translations.
const QString kLessThan = QStringLiteral("Less Than %@");
const QString kMoreThan = QStringLiteral("More Than %@");
// This and kLeadingLine are pure layout and are filled without translation.
const QString kLine = QStringLiteral("[%@]:[%@]\r");
const QString kLeadingLine = QStringLiteral("\r[%@]:[%@]\r");
const QString kCannotSetTogether = QStringLiteral(
    "The following properties cannot be set at the same time.\r[%@]:[%@]\r");
const QString kChangeToEnable = QStringLiteral(
    "\rDo you want to change to the following settings to enable the selection?\r");
const QString kChangeWholeOption = QStringLiteral(
    "Do you want to change the settings to the following in order to change [%@]?\r");
const QString kCannotBeSet = QStringLiteral("When the following settings are made, %@ cannot be set.\r");
const QString kChangeBefore = QStringLiteral("\rDo you want to change the settings to the following?\r");
const QString kSelectionCancelled = QStringLiteral("選択を無効にして、以下の設定に戻します。");

} // namespace

int VKTLMgr::_alertDialogMessage(const QString &message, const QString &button1, const QString &button2)
{
    platform::AlertRequest request;
    request.style = platform::AlertStyle::Warning;
    request.messageText = message;
    request.buttons << button1;
    // Null, the default argument, means no second button; an empty but non-null title would still
    // add one.
    if (!button2.isNull())
        request.buttons << button2;
    const int answer = m_env.alertPresenter ? m_env.alertPresenter->runModal(request) : platform::runAlert(request);
    // Any answer other than the first button counts as the second, so callers have just two cases
    // to handle.
    return answer == FirstButton ? FirstButton : SecondButton;
}

QString VKTLMgr::translate(const QString &key) const
{
    if (key.isEmpty())
        return key;
    if (m_env.translate)
        return m_env.translate(key);
    // The empty map is stored before any file is tried, so a missing table is not searched for
    // again at every text.
    if (!m_uiStrings) {
        m_uiStrings = QVariantMap();
        if (!m_pdeResourcePath.isEmpty()) {
            const QDir folder(m_pdeResourcePath);
            const QString language = platform::Bundle::main().preferredLocalization();
            // Tried in order: the preferred language, the two English folders, then the resource
            // folder itself. The first file that opens is used alone; keys it lacks are not looked
            // up in the later ones.
            const QStringList candidates{
                folder.filePath(language + QStringLiteral(".lproj/") + kUiTable),
                folder.filePath(QStringLiteral("en.lproj/") + kUiTable),
                folder.filePath(QStringLiteral("English.lproj/") + kUiTable),
                folder.filePath(kUiTable),
            };
            for (const QString &path : candidates) {
                QFile file(path);
                if (file.open(QIODevice::ReadOnly)) {
                    m_uiStrings = platform::parseStringsTable(file.readAll());
                    break;
                }
            }
        }
    }
    const auto found = m_uiStrings->constFind(key);
    return found == m_uiStrings->cend() ? key : found->toString();
}

// Builds the result in one pass and never rereads what it appended, so an argument containing "%@"
// stays as it is. "[%@]:[%@]" with {"Duplex", "On"} gives "[Duplex]:[On]".
QString VKTLMgr::fillPlaceholders(const QString &text, const QStringList &args)
{
    QString result;
    result.reserve(text.size());
    int next = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('%') && i + 1 < text.size()) {
            if (text[i + 1] == QLatin1Char('@')) {
                // QList::value answers an empty string past the end, so a surplus placeholder
                // disappears instead of failing.
                result += args.value(next++);
                ++i;
                continue;
            }
            // A positional "%n$@", which translations use to reorder arguments.
            int j = i + 1;
            while (j < text.size() && text[j].isDigit())
                ++j;
            // For "%2$@" at i = 0, j stops at 2, the number 2 becomes index 1, and i moves to 3,
            // the "@". Positional placeholders do not advance next.
            if (j > i + 1 && j + 1 < text.size() && text[j] == QLatin1Char('$') && text[j + 1] == QLatin1Char('@')) {
                result += args.value(text.mid(i + 1, j - i - 1).toInt() - 1);
                i = j + 1;
                continue;
            }
        }
        // A percent sign that starts no known placeholder is copied like any other character.
        result += text[i];
    }
    return result;
}

// The threshold matters only for the two comparison types; an exact match reads the control's
// current value instead. Type LessThan with "50" gives "Less Than 50" when untranslated.
QString VKTLMgr::valueText(VKTLControl *control, int type, const QString &threshold) const
{
    switch (type) {
    case LessThan: return fillPlaceholders(translate(kLessThan), {threshold});
    case GreaterThan: return fillPlaceholders(translate(kMoreThan), {threshold});
    case Exact: {
        if (!control)
            return QString();
        // A control that cannot name its value (a text field) shows the value itself.
        const QString shown = control->getSelectedOptionText();
        return shown.isNull() ? control->getStringValue() : translate(shown);
    }
    default: return QString();
    }
}

QString VKTLMgr::ownValueText(const QString &mainKeyword, const ConflictInfo &info) const
{
    return valueText(primaryControl(mainKeyword), info.conflictedTypeSelf, info.conflictedValueSelf);
}

QString VKTLMgr::conflictLines(const ConflictInfo &info) const
{
    QString lines;
    // A keyword absent from the type dictionary yields 0, which is NoMatch, and so an empty value
    // between the brackets.
    for (const QString &keyword : info.conflictedKeyList) {
        VKTLControl *control = primaryControl(keyword);
        lines += fillPlaceholders(kLine, {control ? control->mainKeywordText() : keyword,
                                          valueText(control, info.conflictedTypeOthersDict.value(keyword),
                                                    info.conflictedValueOthersDict.value(keyword))});
    }
    return lines;
}

// Shows the proposed values from restoreDict, not the current ones, and the raw value when the
// control has no text for it.
QString VKTLMgr::restoreLines(const ConflictInfo &info) const
{
    QString lines;
    for (const QString &keyword : info.restoreKeyList) {
        const VKTLControl *control = primaryControl(keyword);
        const QString value = info.restoreDict.value(keyword);
        const QString optionText = control ? control->getOptionText(value) : QString();
        lines += fillPlaceholders(kLine, {control ? control->mainKeywordText() : keyword,
                                          optionText.isNull() ? value : translate(optionText)});
    }
    return lines;
}

QString VKTLMgr::conflictMessage(const QString &mainKeyword, const ConflictInfo &info) const
{
    const VKTLControl *primary = primaryControl(mainKeyword);
    const QString name = translate(primary ? primary->mainKeywordText() : mainKeyword);
    // Reading order: the chosen setting, what it conflicts with, the question, then the proposed
    // settings.
    return fillPlaceholders(translate(kCannotSetTogether), {name, ownValueText(mainKeyword, info)})
           + conflictLines(info) + translate(kChangeToEnable) + restoreLines(info);
}

// Names only the option and the proposal; the conflicting settings are left out.
QString VKTLMgr::wholeOptionMessage(const QString &mainKeyword, const ConflictInfo &info) const
{
    const VKTLControl *primary = primaryControl(mainKeyword);
    const QString name = translate(primary ? primary->mainKeywordText() : mainKeyword);
    return fillPlaceholders(translate(kChangeWholeOption), {name}) + restoreLines(info);
}

QString VKTLMgr::beforeChangeMessage(const QString &mainKeyword, const ConflictInfo &info, const QString &name) const
{
    const VKTLControl *primary = primaryControl(mainKeyword);
    // A name given by the caller takes precedence over the control's own.
    const QString shownName = !name.isNull() ? translate(name)
                                             : translate(primary ? primary->mainKeywordText() : mainKeyword);
    return fillPlaceholders(translate(kCannotBeSet), {shownName}) + conflictLines(info) + translate(kChangeBefore)
           + restoreLines(info);
}

QString VKTLMgr::unrestorableMessage(const QString &mainKeyword, const ConflictInfo &info,
                                     const QString &oldValue) const
{
    const VKTLControl *primary = primaryControl(mainKeyword);
    const QString name = translate(primary ? primary->mainKeywordText() : mainKeyword);
    // For an exact match this is the control's current value, so the control must still hold the
    // rejected value here; the earlier one comes in as oldValue.
    const QString ownValue = ownValueText(mainKeyword, info);
    // The default heading already contains the name and value line, while a rule's own title does
    // not, so the line is added after it.
    QString text = info.title ? translate(*info.title) + fillPlaceholders(kLeadingLine, {name, ownValue})
                              : fillPlaceholders(translate(kCannotSetTogether), {name, ownValue});
    text += conflictLines(info);
    text += QLatin1Char('\r');
    // A rule's own message replaces both the cancellation notice and the line showing the old
    // value.
    if (info.message) {
        text += translate(*info.message);
    } else {
        const QString oldText = primary ? primary->getOptionText(oldValue) : QString();
        text += translate(kSelectionCancelled)
                + fillPlaceholders(kLeadingLine, {name, oldText.isNull() ? oldValue : translate(oldText)});
    }
    return text;
}
