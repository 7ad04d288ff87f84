/*
 * Matches option popups to what a printer can do, using two kinds of tables. The staple, punch,
 * fold and crease tables come as parallel lists, where entry i of the capability names guards
 * entry i of the option values; updatePopupButtonComponent walks both and collects the values to
 * remove. The tray builders look numbers up in dictionaries of popup pairs and append the hits to
 * the caller's list, which updateInputSlotVKTLUI can then put into a control. Whenever a popup's
 * items change, its current value is read first and put back afterwards.
 */
#include "Lobpress/options/IOTOptionUpdater.h"

#include <QMap>

namespace {

const QString kTrue = QStringLiteral("true");
const QString kAutoTrayKey = QStringLiteral("2");
const QString kStackerType = QStringLiteral("9");
const QString kStacker2Type = QStringLiteral("10");
// The same text as kStackerType but from another number space: this is a key of getOutputTrayDict,
// while kStackerType and kStacker2Type are destination types that getDstTypeMap translates.
const QString kAutochangeTrayKey = QStringLiteral("9");
const QString kTray1 = QStringLiteral("1");
const QString kDocumentfinishing = QStringLiteral("Documentfinishing");

// One rule of a capability table: a single present capability from devices is enough to keep all
// of options.
struct Row
{
    QStringList devices;
    QStringList options;
};

// Clears both lists before filling them, so index i names the same row in each even when the
// caller passes used lists.
void fill(const QList<Row> &rows, QList<QStringList> &keyDevices, QList<QStringList> &keyOptions)
{
    keyDevices.clear();
    keyOptions.clear();
    for (const Row &row : rows) {
        keyDevices << row.devices;
        keyOptions << row.options;
    }
}

// An entry that yields no list elements gives a null string, which matches no key in the tray
// tables, so the builders skip it.
QString firstElement(const QVariant &entry)
{
    const QVariantList list = entry.toList();
    return list.isEmpty() ? QString() : list.first().toString();
}

/// Puts back the value the popup had before its items changed, else its default.
void restoreValue(PopupItemsControl *control, const QString &oldValue)
{
    // Tests for null, not for empty: an empty but non-null value is still put back as a value.
    if (!oldValue.isNull())
        control->setStringValue(oldValue);
    else
        control->setDefault();
}

} // namespace

bool IOTOptionUpdater::isEnableWithDict(const QVariantMap &device, const QStringList &keys)
{
    if (device.isEmpty() || keys.isEmpty())
        return false;
    for (const QString &key : keys) {
        const QVariant value = device.value(key);
        // The type check matters because a boolean QVariant also converts to the text "true";
        // without it such an entry would count as present. A missing key gives an invalid variant
        // and fails here too.
        if (value.typeId() == QMetaType::QString && value.toString() == kTrue)
            return true;
    }
    return false;
}

// Tests the same capability that guards the Saddle values in the staple table.
bool IOTOptionUpdater::hasStapleForRNFMWithDevice(const QVariantMap &device)
{
    return isEnableWithDict(device, {QStringLiteral("saddleFoldStaple")});
}

bool IOTOptionUpdater::isFoldForRNFM(const QVariantMap &device)
{
    return isEnableWithDict(device, {QStringLiteral("saddleFoldNoStaple")});
}

// With the staple table and a device where only doubleStitch is "true", row 1 makes the popup
// usable and the other four rows put 5 + 3 + 4 + 4 = 16 values into removals, leaving the edge
// positions.
bool IOTOptionUpdater::updatePopupButtonComponent(PopupItemsControl *control, const QVariantMap &device,
                                                  const QList<QStringList> &keyDevices,
                                                  const QList<QStringList> &keyOptions)
{
    if (!control)
        return false;
    if (device.isEmpty() || keyDevices.isEmpty() || keyOptions.isEmpty()) {
        control->setHidden(true);
        return false;
    }
    bool usable = false;
    QStringList removals;
    for (qsizetype i = 0; i < keyDevices.size(); ++i) {
        // A row beyond the end of keyOptions can still make the popup usable; it just has no
        // values to remove.
        if (isEnableWithDict(device, keyDevices.at(i)))
            usable = true;
        else if (i < keyOptions.size())
            removals << keyOptions.at(i);
    }
    if (!usable) {
        control->setHidden(true);
        return false;
    }
    // Undoes the hiding an earlier call may have done for a device with none of these
    // capabilities.
    control->setHidden(false);
    updatePopupButtonComponent(control, removals);
    return true;
}

void IOTOptionUpdater::updatePopupButtonComponent(PopupItemsControl *control, const QStringList &removeItems)
{
    if (!control || removeItems.isEmpty())
        return;
    // Must be read before the removal, since rebuilding the items may change the control's
    // selection.
    const QString oldValue = control->getStringValue();
    control->removePopupButtonArray(removeItems);
    restoreValue(control, oldValue);
}

void IOTOptionUpdater::getOutputTrayArray(PopupPairs &output, const QVariantList &input)
{
    QMap<QString, PopupPair> trays;
    getOutputTrayDict(trays);
    QMap<QString, QString> types;
    getDstTypeMap(types);

    // The automatic tray comes first, whatever the printer reports; the rest follow in the order
    // of input.
    output << trays.value(kAutoTrayKey);
    bool stackerSeen = false;
    for (const QVariant &entry : input) {
        const QString type = firstElement(entry);
        // Two lookups: the type gives a tray key, the key gives the pair. Type "9" leads to key
        // "6" and so to Stackertray. A type without a mapping adds nothing.
        const auto mapped = types.constFind(type);
        if (mapped != types.constEnd() && trays.contains(*mapped))
            output << trays.value(*mapped);
        // Autochange needs both stackers, with type "9" ahead of type "10". Types 9, 10 give Auto,
        // Stackertray, Stackertray2, Autochange; types 10, 9 give Auto, Stackertray2, Stackertray.
        if (type == kStackerType)
            stackerSeen = true;
        else if (type == kStacker2Type && stackerSeen)
            output << trays.value(kAutochangeTrayKey);
    }
}

void IOTOptionUpdater::getInputSlotArray(PopupPairs &output, const QVariantList &input, const QStringList &preKey,
                                         const QStringList &suffKey, bool isInputSlot, bool hasTrayInterposer)
{
    QMap<QString, PopupPair> trays;
    getInputSlotDict(trays, isInputSlot, hasTrayInterposer);
    // Numbers without a dictionary entry are dropped silently, such as "9" when there is no
    // interposer.
    const auto append = [&](const QString &number) {
        const auto it = trays.constFind(number);
        if (it != trays.constEnd())
            output << *it;
    };
    for (const QString &number : preKey)
        append(number);
    bool namesTray1 = false;
    for (const QVariant &entry : input)
        namesTray1 = namesTray1 || firstElement(entry) == kTray1;
    // Tray 1 is offered even when the printer leaves it out, ahead of the reported trays: input 2,
    // 3 gives Tray1, Tray2, Tray3. When it is reported, it keeps its reported position and is not
    // added here.
    if (!namesTray1)
        append(kTray1);
    for (const QVariant &entry : input)
        append(firstElement(entry));
    for (const QString &number : suffKey)
        append(number);
}

void IOTOptionUpdater::getInputSlotArray(PopupPairs &output, const QVariantList &input, const QStringList &preKey,
                                         const QStringList &suffKey, bool hasTrayInterposer)
{
    // Passing false selects the values TrayAuto and TrayMSI instead of AutoSelect and Manual.
    getInputSlotArray(output, input, preKey, suffKey, false, hasTrayInterposer);
}

void IOTOptionUpdater::updateInputSlotVKTLUI(PopupItemsControl *control, const PopupPairs &pairs)
{
    if (!control)
        return;
    const QString oldValue = control->getStringValue();
    control->setPopupButtonArray(pairs);
    // Runs on the new items. A value restored from the print options wins over the one the popup
    // had before, so oldValue is used only when this answers false.
    if (control->updateWithPrintOption())
        return;
    restoreValue(control, oldValue);
}

QVariantMap IOTOptionUpdater::convertArrayToDict(const QVariantList &pairs)
{
    QVariantMap result;
    for (const QVariant &entry : pairs) {
        if (entry.typeId() != QMetaType::QVariantList && entry.typeId() != QMetaType::QStringList)
            continue;
        const QVariantList pair = entry.toList();
        // Anything but a complete pair is skipped without failing the rest: [["a", "1"], ["b"]]
        // gives just a -> "1".
        if (pair.size() != 2 || !pair.at(0).isValid() || !pair.at(1).isValid())
            continue;
        // The second element stays a QVariant with its own type, so a text "true" still passes the
        // string check in isEnableWithDict.
        result.insert(pair.at(0).toString(), pair.at(1));
    }
    return result;
}

bool IOTOptionUpdater::isDocumentfinishing(const PopupPairs &pairs)
{
    for (const PopupPair &pair : pairs) {
        // Compares the option value, not the display text at index 0; the size check guards pairs
        // that lack a value.
        if (pair.size() > 1 && pair.at(1) == kDocumentfinishing)
            return true;
    }
    return false;
}

// Keyed by tray key, not by destination type. Entries are inserted over whatever dict holds; it is
// not cleared.
void IOTOptionUpdater::getOutputTrayDict(QMap<QString, PopupPair> &dict)
{
    static const QList<std::pair<const char *, PopupPair>> kTrays = {
        {"2", {QStringLiteral("自動選択"), QStringLiteral("Auto")}},
        {"5", {QStringLiteral("Top Tray"), QStringLiteral("Toptray")}},
        {"6", {QStringLiteral("スタッカートレイ"), QStringLiteral("Stackertray")}},
        {"8", {QStringLiteral("スタッカートレイ2"), QStringLiteral("Stackertray2")}},
        {"9", {QStringLiteral("スタッカートレイ(自動切替え)"), QStringLiteral("Autochange")}},
        {"12", {QStringLiteral("外部フィニッシャー"), QStringLiteral("Documentfinishing")}},
        {"13", {QStringLiteral("スタッカー排出トレイ"), QStringLiteral("Stackertoptray")}},
        {"14", {QStringLiteral("フィニッシャートレイ"), QStringLiteral("P7finishertray")}},
        {"15", {QStringLiteral("フィニッシャー排出トレイ"), QStringLiteral("P7finishertoptray")}},
        {"16", {QStringLiteral("スタッカー排出トレイ2"), QStringLiteral("Stackertoptray2")}},
        {"24", {QStringLiteral("BIN"), QStringLiteral("Bin")}},
        {"25", {QStringLiteral("PDL設定に従う"), QStringLiteral("Pdl")}},
    };
    for (const auto &[key, pair] : kTrays)
        dict.insert(QString::fromLatin1(key), pair);
}

// Destination type to tray key. The two numberings overlap with different meanings: type "5" maps
// to key "16", Stackertoptray2, while key "5" itself is the top tray, so a type must not be looked
// up in the tray dictionary directly.
void IOTOptionUpdater::getDstTypeMap(QMap<QString, QString> &map)
{
    static const std::pair<const char *, const char *> kTypes[] = {
        {"9", "6"}, {"10", "8"}, {"16", "12"}, {"4", "13"}, {"6", "14"}, {"3", "15"}, {"5", "16"},
    };
    for (const auto &[type, key] : kTypes)
        map.insert(QString::fromLatin1(type), QString::fromLatin1(key));
}

void IOTOptionUpdater::getInputSlotDict(QMap<QString, PopupPair> &dict, bool isInputSlot, bool hasTrayInterposer)
{
    // Keys "0" and "5" stay out of the static table below because their values depend on
    // isInputSlot, and that table is built only once.
    dict.insert(QStringLiteral("0"),
                {QStringLiteral("自動選択"), isInputSlot ? QStringLiteral("AutoSelect") : QStringLiteral("TrayAuto")});
    dict.insert(QStringLiteral("5"),
                {QStringLiteral("手差しトレイ"), isInputSlot ? QStringLiteral("Manual") : QStringLiteral("TrayMSI")});
    // The key is not the number in the tray's name: "7" is Tray6, "8" is Tray7 and "11" is Tray8.
    static const QList<std::pair<const char *, PopupPair>> kTrays = {
        {"1", {QStringLiteral("トレイ1"), QStringLiteral("Tray1")}},
        {"2", {QStringLiteral("トレイ2"), QStringLiteral("Tray2")}},
        {"3", {QStringLiteral("トレイ3"), QStringLiteral("Tray3")}},
        {"4", {QStringLiteral("トレイ4"), QStringLiteral("Tray4")}},
        {"7", {QStringLiteral("トレイ6"), QStringLiteral("Tray6")}},
        {"8", {QStringLiteral("トレイ7"), QStringLiteral("Tray7")}},
        {"11", {QStringLiteral("トレイ8"), QStringLiteral("Tray8")}},
        {"12", {QStringLiteral("トレイ9"), QStringLiteral("Tray9")}},
        {"20", {QStringLiteral("ジョブ設定を使用"), QStringLiteral("TrayJobSameTray")}},
        {"25", {QStringLiteral("ストック"), QStringLiteral("TrayStock")}},
        {"27", {QStringLiteral("システム設定に従う"), QStringLiteral("TraySystemSetting")}},
    };
    for (const auto &[key, pair] : kTrays)
        dict.insert(QString::fromLatin1(key), pair);
    if (hasTrayInterposer)
        dict.insert(QStringLiteral("9"), {QStringLiteral("インターポーザー"), QStringLiteral("TrayInterposer")});
}

// Each row lists alternatives: singleTop or singleBottom alone keeps all five corner values.
void IOTOptionUpdater::getStapleOptionsWithKeyDevices(QList<QStringList> &keyDevices, QList<QStringList> &keyOptions)
{
    fill(
        {
            {{"singleTop", "singleBottom"},
             {"TopLeftCorner", "TopRightCorner", "BottomLeftCorner", "BottomRightCorner", "MixSizeCorner"}},
            {{"doubleStitch"}, {"TopEdge", "BottomEdge", "LeftEdge", "RightEdge", "MixSizeEdge"}},
            {{"saddleFoldStaple"}, {"SaddleInside", "SaddleOutside", "Saddle"}},
            {{"singleStitch"}, {"TopCenter", "BottomCenter", "LeftCenter", "RightCenter"}},
            {{"quadStitch"}, {"TopEdge4", "BottomEdge4", "LeftEdge4", "RightEdge4"}},
        },
        keyDevices, keyOptions);
}

// Any one of the four coil punch capabilities keeps the Multi values; the other hole counts are
// guarded separately.
void IOTOptionUpdater::getPunchOptionsWithKeyDevices(QList<QStringList> &keyDevices, QList<QStringList> &keyOptions)
{
    fill(
        {
            {{"doublePunch", "usDoublePunch"},
             {"LeftHoles2", "RightHoles2", "TopHoles2", "BottomHoles2", "MixSizeHoles2"}},
            {{"triplePunch"}, {"LeftHoles3", "RightHoles3", "TopHoles3", "BottomHoles3", "MixSizeHoles3"}},
            {{"quadPunch"}, {"LeftHoles4", "RightHoles4", "TopHoles4", "BottomHoles4", "MixSizeHoles4"}},
            {{"a4CoilPunch", "letterPunch", "isoCoilPunch", "ansiCoilPunch"},
             {"LeftHolesMulti", "RightHolesMulti", "TopHolesMulti", "BottomHolesMulti"}},
        },
        keyDevices, keyOptions);
}

// The bifold values hang on the capability isFoldForRNFM tests, so the two answers agree for the
// same device.
void IOTOptionUpdater::getFoldOptionsWithKeyDevices(QList<QStringList> &keyDevices, QList<QStringList> &keyOptions)
{
    fill(
        {
            {{"saddleFoldNoStaple"}, {"BifoldInside", "BifoldOutside", "Bifold"}},
            {{"zFold"}, {"ZfoldRightBind", "ZfoldLeftBind", "MixSizeZfold", ""}},
            {{"triFoldC"}, {"C_TrifoldInside", "C_TrifoldOutside"}},
            {{"triFoldZ"}, {"Z_TrifoldInside", "Z_TrifoldOutside"}},
        },
        keyDevices, keyOptions);
}

// Custom has a capability of its own: a device with only specifiedPositionCreaseAbility loses the
// ten fold-based values and keeps Custom.
void IOTOptionUpdater::getCreaseModeOptionsWithKeyDevices(QList<QStringList> &keyDevices,
                                                          QList<QStringList> &keyOptions)
{
    fill(
        {
            {{"creaserFoldAbility"},
             {"SaddleFold", "CTriFold", "ZTriFold", "ZFoldRightBind", "ZFoldLeftBind", "DoubleGateFold", "ParallelFold",
              "3LineAccordionFold", "4LineAccordionFold", "5LineAccordionFold"}},
            {{"specifiedPositionCreaseAbility"}, {"Custom"}},
        },
        keyDevices, keyOptions);
}
