// The device-capability mapping: finishing popups pruned to what the finishers
// can do (on real popup controls), and the tray lists built from what the printer
// reports.

#include "OptionControlFixture.h"

#include "Lobpress/options/IOTOptionUpdater.h"

#include <QComboBox>

namespace {

// Each pair holds the shown title first and the option value second. value(1) gives an empty
// string for a pair that is too short, where indexing would go out of bounds.
QStringList valuesOf(const PopupPairs &pairs)
{
    QStringList values;
    for (const PopupPair &pair : pairs)
        values << pair.value(1);
    return values;
}

// Builds the printer's report format, a list of lists. Only the first element of each inner list
// should matter, and the filler second element would show up in the results if it were used.
QVariantList entries(std::initializer_list<const char *> firsts)
{
    QVariantList list;
    // The explicit QVariant keeps each inner list as one element; streaming a bare QVariantList
    // would append its elements one by one and flatten the report.
    for (const char *first : firsts)
        list << QVariant(QVariantList{QString::fromLatin1(first), QStringLiteral("ignored")});
    return list;
}

// Values are stored as strings, not booleans, because the capability checks accept only the string
// "true".
QVariantMap devices(std::initializer_list<std::pair<const char *, const char *>> entries)
{
    QVariantMap map;
    for (const auto &[name, value] : entries)
        map.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    return map;
}

class CapabilityMapping : public OptionControlTest
{
protected:
    /// A staple popup with one choice per family and one that no family names.
    ComOrvanelKV2R4_PluginVKTLUI &staplePopup()
    {
        // Choices are written value first, title second, the reverse of the pairs that the popup
        // hands back. Seven of them are set up, the count that the hidden case relies on.
        return build(QString(), dict({
                                    {QStringLiteral("mainKeyword"), QStringLiteral("StapleLocation")},
                                    {QStringLiteral("control_type"), QStringLiteral("PopupButton")},
                                    {QStringLiteral("text"), QStringLiteral("Staple")},
                                    {QStringLiteral("default"), QStringLiteral("None")},
                                    {QStringLiteral("choices"), choices({{"None", "None"},
                                                                         {"TopLeftCorner", "Corner"},
                                                                         {"TopEdge", "Edge"},
                                                                         {"LeftEdge", "Left edge"},
                                                                         {"Saddle", "Saddle"},
                                                                         {"TopCenter", "Center"},
                                                                         {"TopEdge4", "Four"}})},
                                }));
    }
};

// A choice stays if at least one capability of its family is the string "true", and "None" stays
// with it. If no capability is usable, the call returns false and hides the popup.
TEST_F(CapabilityMapping, FinishingPopupKeepsWhatSomeCapabilityAllows)
{
    // Two parallel lists: the capability names at one index permit the options at the same index.
    QList<QStringList> keyDevices, keyOptions;
    IOTOptionUpdater::getStapleOptionsWithKeyDevices(keyDevices, keyOptions);
    struct Case
    {
        QVariantMap device;
        bool usable;
        QStringList kept;
    };
    // In the second case singleBottom alone keeps the corner choice although singleTop is "false",
    // and quadStitch adds TopEdge4. "TRUE", "yes" and a real boolean true do not count, so those
    // popups end up hidden.
    const Case cases[] = {
        {devices({{"doubleStitch", "true"}}), true, {"None", "TopEdge", "LeftEdge"}},
        {devices({{"singleTop", "false"}, {"singleBottom", "true"}, {"quadStitch", "true"}}),
         true,
         {"None", "TopLeftCorner", "TopEdge4"}},
        {devices({{"doubleStitch", "TRUE"}, {"saddleFoldStaple", "yes"}}), false, {}},
        {QVariantMap{{QStringLiteral("doubleStitch"), true}}, false, {}},
        {{}, false, {}},
    };
    for (const Case &t : cases) {
        // Pruning changes the popup, so every case needs a new one with the full set of choices.
        ComOrvanelKV2R4_PluginVKTLUI &popup = staplePopup();
        popup.setStringValue(QStringLiteral("TopEdge"));
        EXPECT_EQ(IOTOptionUpdater::updatePopupButtonComponent(&popup, t.device, keyDevices, keyOptions), t.usable);
        EXPECT_EQ(popup.isHidden(), !t.usable);
        if (t.usable) {
            EXPECT_EQ(valuesOf(popup.popupButtonArray()), t.kept);
        } else {
            EXPECT_EQ(popup.popupButton()->count(), 7) << "a hidden popup keeps its items";
        }
    }
}

// Pruning does not silently replace the user's choice. LeftEdge survives doubleStitch and stays
// selected, whereas Saddle loses its item and is kept aside as the unsupported value.
TEST_F(CapabilityMapping, PrunedPopupKeepsItsValueOrHoldsItAsUnsupported)
{
    QList<QStringList> keyDevices, keyOptions;
    IOTOptionUpdater::getStapleOptionsWithKeyDevices(keyDevices, keyOptions);
    ComOrvanelKV2R4_PluginVKTLUI &kept = staplePopup();
    kept.setStringValue(QStringLiteral("LeftEdge"));
    IOTOptionUpdater::updatePopupButtonComponent(&kept, devices({{"doubleStitch", "true"}}), keyDevices, keyOptions);
    EXPECT_EQ(kept.getStringValue(), QStringLiteral("LeftEdge"));
    EXPECT_EQ(kept.popupButton()->currentText(), QStringLiteral("Left edge"));

    ComOrvanelKV2R4_PluginVKTLUI &lost = staplePopup();
    lost.setStringValue(QStringLiteral("Saddle"));
    IOTOptionUpdater::updatePopupButtonComponent(&lost, devices({{"doubleStitch", "true"}}), keyDevices, keyOptions);
    EXPECT_EQ(lost.getUnsportValue(), QStringLiteral("Saddle"));
}

// "Auto" always leads, followed by the trays in the order reported. Order also decides on
// "Autochange": 9 before 10 adds it at the end, 10 before 9 does not.
TEST_F(CapabilityMapping, OutputTrayOrder)
{
    struct Case
    {
        QVariantList input;
        QStringList expected;
    };
    const Case cases[] = {
        {entries({"10", "9"}), {"Auto", "Stackertray2", "Stackertray"}},
        {entries({"9", "10"}), {"Auto", "Stackertray", "Stackertray2", "Autochange"}},
        {entries({"16", "77", "3"}), {"Auto", "Documentfinishing", "P7finishertoptray"}},
        {{}, {"Auto"}},
        {QVariantList{QVariant(), QVariant(QVariantList{})}, {"Auto"}},
    };
    for (const Case &t : cases) {
        PopupPairs out;
        IOTOptionUpdater::getOutputTrayArray(out, t.input);
        EXPECT_EQ(valuesOf(out), t.expected);
    }
    PopupPairs finishing;
    IOTOptionUpdater::getOutputTrayArray(finishing, entries({"16"}));
    EXPECT_TRUE(IOTOptionUpdater::isDocumentfinishing(finishing));
    EXPECT_FALSE(IOTOptionUpdater::isDocumentfinishing({{QStringLiteral("x"), QStringLiteral("Auto")}}));
}

// The result is the leading trays, the reported ones, the suffix, then the interposer. Tray1 is
// put before the reported trays if the printer does not list it; if it does, as in "3", "1", it
// keeps its reported place and is not doubled. Codes without a tray are dropped, in the leading
// list as well.
TEST_F(CapabilityMapping, PaperTrayOrder)
{
    struct Case
    {
        QVariantList input;
        QStringList pre;
        QStringList suffix;
        // Selects the names for the leading codes: "0" and "5" become AutoSelect and Manual when
        // true, TrayAuto and TrayMSI when false.
        bool inputSlot;
        bool interposer;
        QStringList expected;
    };
    const Case cases[] = {
        {entries({"2", "3"}), {}, {}, false, false, {"Tray1", "Tray2", "Tray3"}},
        {entries({"3", "1"}), {}, {}, false, false, {"Tray3", "Tray1"}},
        {entries({"2"}),
         {"0", "5"},
         {"27"},
         true,
         false,
         {"AutoSelect", "Manual", "Tray1", "Tray2", "TraySystemSetting"}},
        {entries({"2"}), {"0", "5"}, {}, false, false, {"TrayAuto", "TrayMSI", "Tray1", "Tray2"}},
        {entries({"9"}), {}, {}, false, false, {"Tray1"}},
        {entries({"9"}), {}, {}, false, true, {"Tray1", "TrayInterposer"}},
        {entries({"6"}), {"42"}, {}, false, false, {"Tray1"}},
    };
    for (const Case &t : cases) {
        PopupPairs out;
        IOTOptionUpdater::getInputSlotArray(out, t.input, t.pre, t.suffix, t.inputSlot, t.interposer);
        EXPECT_EQ(valuesOf(out), t.expected);
    }
}

TEST_F(CapabilityMapping, TrayPopupKeepsItsValueAndPrefersTheRestoredOne)
{
    const QVariantMap tray = dict({
        {QStringLiteral("mainKeyword"), QStringLiteral("InputSlot")},
        {QStringLiteral("control_type"), QStringLiteral("PopupButton")},
        {QStringLiteral("text"), QStringLiteral("Tray")},
        {QStringLiteral("default"), QStringLiteral("Tray1")},
        {QStringLiteral("choices"), choices({{"Tray1", "Tray 1"}})},
    });
    // Two reported trays are enough for three items, as Tray1 is added in front.
    PopupPairs trays;
    IOTOptionUpdater::getInputSlotArray(trays, entries({"2", "3"}), {}, {}, false);

    ComOrvanelKV2R4_PluginVKTLUI &kept = build(QString(), tray);
    IOTOptionUpdater::updateInputSlotVKTLUI(&kept, trays);
    EXPECT_EQ(kept.popupButton()->count(), 3);
    EXPECT_EQ(kept.getStringValue(), QStringLiteral("Tray1"));

    ComOrvanelKV2R4_PluginVKTLUI &restored = build(QString(), tray);
    // This setting is static and shared by all controls. It has to be in place before the update,
    // which looks up the restored value under the popup's main keyword and prefers it to the
    // current Tray1.
    ComOrvanelKV2R4_PluginVKTLUI::setUpdateWithPrintOption(
        QVariantMap{{QStringLiteral("InputSlot"), QStringLiteral("Tray3")}});
    IOTOptionUpdater::updateInputSlotVKTLUI(&restored, trays);
    // Cleared straight after use, since a leftover value would steer popups updated in later
    // tests.
    ComOrvanelKV2R4_PluginVKTLUI::setUpdateWithPrintOption(std::nullopt);
    EXPECT_EQ(restored.getStringValue(), QStringLiteral("Tray3"));
    EXPECT_EQ(restored.popupButton()->currentText(), QStringLiteral("トレイ3"));

    // Null popups must be tolerated by both calls; there is nothing to compare, the test only has
    // to get past them.
    IOTOptionUpdater::updateInputSlotVKTLUI(nullptr, trays);
    IOTOptionUpdater::updatePopupButtonComponent(nullptr, QStringList{QStringLiteral("x")});
}

TEST_F(CapabilityMapping, SmallQuestions)
{
    EXPECT_TRUE(IOTOptionUpdater::hasStapleForRNFMWithDevice(devices({{"saddleFoldStaple", "true"}})));
    EXPECT_FALSE(IOTOptionUpdater::hasStapleForRNFMWithDevice({}));
    EXPECT_TRUE(IOTOptionUpdater::isFoldForRNFM(devices({{"saddleFoldNoStaple", "true"}})));
    EXPECT_FALSE(IOTOptionUpdater::isFoldForRNFM(devices({{"saddleFoldNoStaple", "1"}})));
    // With nothing asked for, the answer is false, even though the device has a capability set to
    // "true".
    EXPECT_FALSE(IOTOptionUpdater::isEnableWithDict(devices({{"zFold", "true"}}), {}));

    // For a repeated key the last value wins, so "a" ends as "2". The pair without a value, the
    // one with a null value and the entry that is no list are all left out.
    const QVariantMap converted = IOTOptionUpdater::convertArrayToDict({
        QVariant(QVariantList{QStringLiteral("a"), QStringLiteral("1")}),
        QVariant(QVariantList{QStringLiteral("a"), QStringLiteral("2")}),
        QVariant(QVariantList{QStringLiteral("b")}),
        QVariant(QVariantList{QStringLiteral("c"), QVariant()}),
        QVariant(QStringLiteral("loose")),
    });
    EXPECT_EQ(converted, (QVariantMap{{QStringLiteral("a"), QStringLiteral("2")}}));

    QList<QStringList> keyDevices, keyOptions;
    for (auto fill :
         {&IOTOptionUpdater::getStapleOptionsWithKeyDevices, &IOTOptionUpdater::getPunchOptionsWithKeyDevices,
          &IOTOptionUpdater::getFoldOptionsWithKeyDevices, &IOTOptionUpdater::getCreaseModeOptionsWithKeyDevices}) {
        // The stale row must be gone after the call. keyOptions is deliberately not reset, so rows
        // left from the previous table would make the two sizes differ.
        keyDevices = {{QStringLiteral("stale")}};
        fill(keyDevices, keyOptions);
        EXPECT_EQ(keyDevices.size(), keyOptions.size());
        EXPECT_FALSE(keyDevices.contains(QStringList{QStringLiteral("stale")})) << "the tables replace what was there";
    }
}

} // namespace
