// The product's option set (Lobpress.ppd + ConvertTable.plist in Lobpress.app) through
// every conversion: internal -> canonical -> tag -> canonical -> internal.

#include "Lobpress/options/EncryptionLibrary.h"
#include "Lobpress/options/PpdFile.h"
#include "Lobpress/options/PrintOptionConverter.h"
#include "TestEnvironment.h"

#include <QProcess>
#include <QSet>
#include <atomic>
#include <thread>
#include <vector>
#include <gtest/gtest.h>

namespace {

// This is built before main runs, so bundleDirectory() must not depend on anything that a test or
// its environment sets up later.
const QString kPpdPath = testenv::bundleDirectory() + "/Contents/Resources/Lobpress.ppd";

// The same converter serves every test and thread here, so a table path set on it stays in force
// until it is set again.
PrintOptionConverter &conv()
{
    return PrintOptionConverter::sharedInstance();
}

// Text counts as true only if it reads "True" in any case. QVariant's own toBool would also take a
// text such as "None" for true.
bool truth(const QVariant &v)
{
    return v.typeId() == QMetaType::QString ? v.toString().compare("True", Qt::CaseInsensitive) == 0 : v.toBool();
}

// Values equal as the server reads them: booleans by truth, numbers by value.
bool sameValue(const QVariant &a, const QVariant &b)
{
    // One bool is enough to compare by truth, so a bool false equals the text "False". A missing
    // key reads as an invalid value and counts as false here.
    if (a.typeId() == QMetaType::Bool || b.typeId() == QMetaType::Bool)
        return truth(a) == truth(b);
    const QString x = a.toString(), y = b.toString();
    bool okX = false, okY = false;
    // Both sides must be numbers for this rule, which makes "420" equal to "420.00" while 0.25 and
    // 0.26 differ. If one side is not a number, the exact text decides.
    const double dx = x.toDouble(&okX), dy = y.toDouble(&okY);
    if (okX && okY)
        return std::abs(dx - dy) < 0.005;
    return x == y;
}

// Parsing the PPD once is enough, since these tests only read it. The pointer is static and owned
// by the suite: the set-up takes it over from the unique_ptr and the tear-down deletes it.
class OptionSetTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // execute() waits for the script to end, so the key is in place before the first password
        // is converted.
        QProcess::execute("/bin/sh", {LOBPRESS_SOURCE_DIR "/scripts/make-encryption-key.sh"});
        // The converter outlives a suite, so a path set by earlier tests would still apply; the
        // null string puts it back.
        conv().setConvertTablePath(QString());
        ppd = PpdFile::initWithContentsOfFile(kPpdPath).release();
    }
    static void TearDownTestSuite()
    {
        delete ppd;
        ppd = nullptr;
        encryption::unloadEncDec();
    }
    static inline PpdFile *ppd = nullptr;
};

TEST_F(OptionSetTest, TableIsWellFormed)
{
    const QVariantMap table = conv().convertTable();
    // The loop below would pass on an empty table, so a table that did not load has to stop the
    // test here.
    ASSERT_GT(table.size(), 100) << conv().convertTablePath().toStdString();
    QSet<QString> tags;
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        const QVariantMap entry = it->toMap();
        const QString tag = entry.value("tagKey").toString();
        EXPECT_FALSE(tag.isEmpty()) << it.key().toStdString();
        // A tag has to lead back to one option keyword. If two options shared a tag, the way back
        // could not tell which of them was meant.
        EXPECT_FALSE(tags.contains(tag)) << "tag used twice: " << tag.toStdString();
        tags.insert(tag);
        bool familySeen = false;
        for (const QVariant &item : entry.value("items").toList()) {
            const bool family = item.toMap().value("optionKeyword").toString().endsWith("%d");
            // Within one option, the items ending in %d must come last: "Auto" and then "Tray%d"
            // passes, "Tray%d" and then "Auto" fails. Several %d items in a row are allowed.
            EXPECT_FALSE(familySeen && !family) << "plain item after a %d item in " << it.key().toStdString();
            familySeen = familySeen || family;
        }
    }
    for (const char *tag : {"JJN", "JUN", "CALIB_JOB", "CL_RGBMD", "SP_SAVEFT", "SP_TFDPI"})
        EXPECT_TRUE(tags.contains(tag)) << tag;
}

TEST_F(OptionSetTest, EveryKeywordAJobNeedsIsThere)
{
    ASSERT_NE(ppd, nullptr) << "libcups refused " << kPpdPath.toStdString();
    const QVariantMap table = conv().convertTable();
    // These names are checked against the conversion table, because a key without an entry there
    // has no tag to travel under. A key newly written by a conversion step belongs in this list as
    // well.
    const char *needed[] = {
        // the consistency rules
        "SecurityPrint", "SecurityPrintPassword", "MailNotifyJobEnd", "MailAddress", "OVInputSlot", "StockName",
        "PhysicalPageRangeMode", "PhysicalPageRange", "RecordDiv", "RecordSpec", "RecordSpecNumber",
        "LogicalPageRangeMode", "LogicalPageRange", "BlankPapersFrontTray", "BlankPapersFrontStockName",
        "BlankPapersBackTray", "BlankPapersBackStockName", "SeparatorsTray", "SeparatorsStockName", "ImpositionMode",
        "ImpositionTemplate", "Imposition1stTray", "Imposition1stStockName", "ImpositionVariablePrintMode",
        "ImpositionFormName", "ImpositionPaginationMode", "ImpositionPaginationTemplate", "ImpositionWaterMark",
        "ImpositionWaterMarkName", "PaginationMode", "PaginationTemplate", "VariablePrintMode", "FormName", "WaterMark",
        "WaterMarkName", "OptionMemo", "OptionMemoFile", "UserDefineMemo", "UserDefineMemoFile", "MemoComment",
        "MemoCommentContent", "ImageUserAdjust", "ImageUserAdjustName", "TextUserAdjust", "TextUserAdjustName",
        // outputs of the special and imposition steps
        "StockType", "BlankPapersFrontStockType", "BlankPapersBackStockType", "SeparatorsStockType",
        "Imposition1stStockType", "CoverPageTray", "CoverPageStockType", "AuthJobUserId", "AuthJobPassword",
        "RscPassword", "Punch", "PunchHoles", "OutlineEmphasis", "OutlineEmphasisLevel", "GraphicsTreatmentBase",
        "GraphicsTreatmentMode", "IQImageSettingToText", "IndividualGraphicsScreen", "PrinterMode",
        "IQImageSettingToText1200dpi", "IndividualGraphicsScreen1200dpi", "MinimumLineWidthValue", "CreaseNum",
        "CreasePosition1", "CreasePosition5", "CreaseDirection3", "CreasePressureLevel4", "TrimmerCutSize",
        "TopAndTailTrimFinishSize", "PrintPositionBackLengthMag", "FormPositionWidth", "ImpositionFormPositionLength",
        "ChgPrintPaperSizeType", "ChgPrintPaperSizeLength", "DocumentOrientation", "ColorMode", "ColorModel",
        "ImpositionCustomMode", "Fitting", "LayoutRepeatX", "LayoutRepeatY", "SheetDirection", "FinishSheetDirection",
        "FinishFixedForm", "FinishedSizeName", "FinishedSizeHeight", "FinishedSizeWidth", "LayoutBaseFile",
        "ImpositionAutoDuplex", "CreepSetting", "CreepTotalOffset", "CreepInitialOffsetX", "BackMargin",
        "RotationAngle", "FascicleMode", "NumberOfFascicle", "NupLayout", "FixedForm", "SheetSizeName",
        "SheetSizeHeight", "SheetSizeWidth", "OVRGBColorCorrect", "JobName", "JobUserName"};
    for (const char *k : needed)
        EXPECT_TRUE(table.contains(k)) << k;
    // Choice options are PPD options, whose every choice the table converts both ways.
    const QVariantMap defaults = ppd->defaultValueDictionary();
    // Counts the choices that were really converted. Without the minimum at the end, a PPD that
    // shares few options with the table would pass after checking next to nothing.
    int checked = 0;
    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it) {
        if (!table.contains(it.key()))
            continue;
        QStringList choices = ppd->optionKeywords(it.key());
        for (const QString &choice : choices) {
            // A true/false option is handed over as a bool, the form its default has, although the
            // PPD lists its choices as the texts True and False.
            const QVariant value = ppd->uiType(it.key()) == 0 ? QVariant(choice == "True") : QVariant(choice);
            // One option goes in by itself, so exactly one tag must come out; a choice the table
            // does not know shows up here or in the comparison after the way back.
            const QVariantMap tags = conv().toInputMgrFormat({{it.key(), value}});
            ASSERT_EQ(tags.size(), 1) << it.key().toStdString() << " " << choice.toStdString();
            const QVariantMap back = conv().toPpdKeywordFormat(tags);
            EXPECT_TRUE(sameValue(back.value(it.key()), value))
                << it.key().toStdString() << " " << choice.toStdString();
            ++checked;
        }
    }
    EXPECT_GT(checked, 200);
    // An entry in the table is not enough for these: they must be PPD options too, so that they
    // have a default.
    for (const char *k : {"SecurityPrint", "OVInputSlot", "ColorModel", "ChgPrintPaperSizeType", "Punch"})
        EXPECT_TRUE(defaults.contains(k)) << k;
}

// The internal form the panes hold: PPD defaults (or each option's last choice),
// with the keys the conversion derives replaced by the panes' own keys.
QVariantMap internalOptions(bool lastChoices, const QString &impositionMode)
{
    // The map is filled in three passes: PPD values, made-up values for the remaining table keys,
    // then fixed values for keys that must fit together. Later inserts replace earlier ones, so
    // the order of the passes matters.
    QVariantMap d;
    PpdFile *ppd = PpdFile::initWithContentsOfFile(kPpdPath).release();
    const QVariantMap defaults = ppd->defaultValueDictionary();
    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it) {
        const QStringList choices = ppd->optionKeywords(it.key());
        // The last choice is stored as text even for a true/false option, "False" for the pair
        // True and False, while the default arrives as a bool. The round trip therefore sees both
        // forms.
        d.insert(it.key(), lastChoices && !choices.isEmpty() ? QVariant(choices.last()) : it.value());
    }
    delete ppd;
    // Keys the conversion derives or the server alone uses are not the panes' to hold.
    const QSet<QString> notPanes = {"Punch",
                                    "PunchHoles",
                                    "ImpositionMode",
                                    "ImpositionCustomMode",
                                    "OutlineEmphasis",
                                    "GraphicsTreatmentBase",
                                    "GraphicsTreatmentMode",
                                    "ColorMode",
                                    "Fitting",
                                    "SheetDirection",
                                    "FinishSheetDirection",
                                    "ImpositionAutoDuplex",
                                    "CreepSetting",
                                    "RotationAngle",
                                    "FascicleMode",
                                    "NupLayout",
                                    "PageRegion",
                                    "LayoutRepeatX",
                                    "LayoutRepeatY",
                                    "FinishFixedForm",
                                    "FinishedSizeName",
                                    "FinishedSizeHeight",
                                    "FinishedSizeWidth",
                                    "LayoutBaseFile",
                                    "CreepTotalOffset",
                                    "CreepInitialOffsetX",
                                    "BackMargin",
                                    "NumberOfFascicle",
                                    "FixedForm",
                                    "SheetSizeName",
                                    "SheetSizeHeight",
                                    "SheetSizeWidth"};
    // These must go before the table pass, and that pass skips them too, or it would put them back
    // with made-up values.
    for (const QString &k : notPanes)
        d.remove(k);
    const QVariantMap table = PrintOptionConverter::sharedInstance().convertTable();
    // The counter makes many of the made-up values differ, so two swapped keys show up. A
    // QVariantMap is walked in key order, so each call with the same table gives the same values.
    int n = 0;
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        const QString k = it.key();
        if (d.contains(k) || notPanes.contains(k))
            continue;
        const QVariantMap e = it->toMap();
        QVariant v;
        // The first match wins, so the order matters: PrintPositionBackLengthMag ends in Mag and
        // must get a value such as 103.5 before the test for Position can claim it. For items the
        // last one is taken, with %d becoming 3. The final case puts quotes and an ampersand in
        // the text, which must survive the tag form.
        if (k.endsWith("Password"))
            v = QStringLiteral("pw-%1-%2").arg(k).arg(++n);
        else if (k.endsWith("Mag"))
            v = QStringLiteral("10%1.5").arg(n++ % 10);
        else if (k == "MinimumLineWidthValue")
            v = QStringLiteral("0.25");
        else if (k.contains("Position") || k.contains("Size") || k.startsWith("TopAndTail") || k.startsWith("Trimmer"))
            v = QStringLiteral("%1.5").arg(10 + n++);
        else if (e.value("tagValueType") == "Boolean")
            v = QStringLiteral("True");
        else if (e.contains("items"))
            v = e.value("items").toList().last().toMap().value("optionKeyword").toString().replace("%d", "3");
        else if (e.contains("magnification"))
            v = QStringLiteral("1.8");
        else if (e.contains("format"))
            v = QStringLiteral("1200");
        else
            v = QStringLiteral("text \"%1\" & more").arg(k);
        d.insert(k, v);
    }
    // These replace whatever the passes above chose. A Custom paper needs its length and width
    // beside it, and Punch_PunchHoles stands in for the two separate punch keys removed earlier.
    d.insert("ChgPrintPaperSizeType", "Custom");
    d.insert("ChgPrintPaperSizeLength", "420.00");
    d.insert("ChgPrintPaperSizeWidth", "297.00");
    d.insert("CreaseNum", "4");
    d.insert("Punch_PunchHoles", lastChoices ? "BottomHolesMulti" : "LeftHoles2");
    d.insert("GraphicsTreatmentEx", lastChoices ? "JobText" : "System");
    d.insert("AuthJobUserIdType", "Input");
    d.insert("OVSaveFile", "PDF1200dpi"); // what the two save-file keys above say
    // The mode decides which pane holds real settings. The other pane gets 2up, Left or 0.00, the
    // values the way back fills in when the server's keys say nothing about it.
    d.insert("ImpositionMode_ImpositionCustomMode", impositionMode);
    d.insert("ImpositionNup_NumOfPages", impositionMode == "Nup" ? "8up" : "2up");
    d.insert(impositionMode == "Booklet" ? "ImpositionBooklet_Fitting" : "ImpositionNup_Fitting", "True");
    d.insert("ImpositionBooklet_LayoutBaseFile", impositionMode == "Booklet" ? "Right" : "Left");
    d.insert("ImpositionBooklet_CreepTotalOffset", impositionMode == "Booklet" ? "1.50" : "0.00");
    return d;
}

TEST_F(OptionSetTest, RoundTripOverTheWholeOptionSet)
{
    // Eight runs, two sets of values in four modes. Each goes to the tag form and back, is checked
    // there, and then returns to the panes' form to be checked against the start.
    const QVariantMap table = conv().convertTable();
    for (const bool last : {false, true}) {
        for (const QString mode : {"Off", "Nup", "Booklet", "Template"}) {
            SCOPED_TRACE((last ? "last choices, " : "defaults, ") + mode.toStdString());
            const QVariantMap internal = internalOptions(last, mode);
            // The conversion changes its argument, so it works on a copy and the panes' form stays
            // available for the last comparison.
            QVariantMap canonical = internal;
            ASSERT_TRUE(PrintOptionConverter::convertToCanonicalPpdKeyword(canonical, true));

            // canonical -> tag -> canonical loses nothing the table knows.
            const QVariantMap tags = conv().toInputMgrFormat(canonical);
            const QVariantMap canonical2 = conv().toPpdKeywordFormat(tags);
            int tagged = 0;
            for (auto it = canonical.constBegin(); it != canonical.constEnd(); ++it) {
                // A key without a table entry has no tag and cannot come back; it is put back by
                // hand further down.
                if (!table.contains(it.key()))
                    continue;
                ++tagged;
                EXPECT_TRUE(sameValue(canonical2.value(it.key()), it.value()))
                    << it.key().toStdString() << ": " << it.value().toString().toStdString() << " came back as "
                    << canonical2.value(it.key()).toString().toStdString();
            }
            // Guards against a conversion that drops most keys and so leaves the loop little to
            // compare.
            EXPECT_GT(tagged, 120);
            // A password must not appear in its tag as it was typed. The comparison at the end
            // shows that it can still be turned back.
            for (const QString &pw : PrintOptionConverter::jobPasswordKeywords())
                EXPECT_NE(tags.value(table.value(pw).toMap().value("tagKey").toString()), internal.value(pw));

            // ... and back to what the panes held.
            QVariantMap back = canonical2;
            // Only keys unknown to the table are filled in, and only where none came back. A table
            // key lost on the way stays missing, so the last comparison can still notice it.
            for (auto it = canonical.constBegin(); it != canonical.constEnd(); ++it) {
                if (!table.contains(it.key()) && !back.contains(it.key()))
                    back.insert(it.key(), it.value()); // untagged keys come from the defaults
            }
            ASSERT_TRUE(PrintOptionConverter::convertToInternalPpdKeyword(back));
            // The conversion writes these itself, so the value the panes held before cannot be
            // recovered and is not compared.
            const QSet<QString> oneWay = {
                "IQImageSettingToText",      "IndividualGraphicsScreen", "StockType",
                "BlankPapersFrontStockType", "BlankPapersBackStockType", "SeparatorsStockType",
                "Imposition1stStockType",    "CoverPageStockType"};
            for (auto it = internal.constBegin(); it != internal.constEnd(); ++it) {
                const QString k = it.key();
                if (oneWay.contains(k))
                    continue;
                // A pane outside the mode in force is not compared, because its settings are
                // dropped on the way out and come back as defaults.
                if (k.startsWith("ImpositionNup_") && mode != "Nup")
                    continue; // only the mode in force travels
                if (k.startsWith("ImpositionBooklet_") && mode != "Booklet")
                    continue;
                EXPECT_TRUE(sameValue(back.value(k), it.value()))
                    << k.toStdString() << ": " << it.value().toString().toStdString() << " came back as "
                    << back.value(k).toString().toStdString();
            }
        }
    }
}

TEST_F(OptionSetTest, WorkersConvertAtTheSameTime)
{
    // Job workers build option strings while the option window converts: same answers on every thread.
    QVariantMap canonical = internalOptions(true, "Nup");
    ASSERT_TRUE(PrintOptionConverter::convertToCanonicalPpdKeyword(canonical, true));
    // The reference answer is worked out before any thread starts, so it cannot be touched by what
    // the threads do to each other.
    const QVariantMap expectedTags = conv().toInputMgrFormat(canonical);
    // The second map is a booklet with the default choices, so each thread switches between two
    // quite different option sets in every round.
    const QVariantMap internal = internalOptions(false, "Booklet");
    constexpr int kThreads = 4;
    constexpr int kRounds = 50;
    // The threads only count, and the main thread judges the total. Each of the 4 x 50 rounds can
    // add two, one for the tags and one for the way there and back.
    std::atomic<int> mismatches{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        // The lambda holds references to the locals of the test, which is sound because the
        // threads are joined before these go out of scope. The shared maps are only read.
        workers.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                if (conv().toInputMgrFormat(canonical) != expectedTags)
                    ++mismatches;
                // Each round changes a copy of its own, so what the threads still share is the
                // converter and whatever it uses inside.
                QVariantMap d = internal;
                // The calls run in this order and stop at the first failure. Getting the typed
                // password back shows that it was turned into its stored form and back while other
                // threads did the same.
                if (!PrintOptionConverter::convertToCanonicalPpdKeyword(d, true)
                    || !PrintOptionConverter::convertToInternalPpdKeyword(d)
                    || d.value("SecurityPrintPassword") != internal.value("SecurityPrintPassword"))
                    ++mismatches;
            }
        });
    }
    // A std::thread destroyed while still joinable ends the program, and the count is final only
    // once all the threads are done.
    for (std::thread &w : workers)
        w.join();
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace
