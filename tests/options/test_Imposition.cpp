// N-up and booklet imposition between the panes' keywords and the server's layout.

#include "Lobpress/options/PrintOptionConverter.h"

#include <gtest/gtest.h>

namespace {

using C = PrintOptionConverter;

// The values are text because the option maps are compared as text, so a finished size has to come
// out as a whole number such as 59528, with no decimal part. An empty length means that neither
// custom size key is put in the map.
struct NupCase
{
    const char *pages;
    const char *paper;
    const char *orientation;
    const char *length; // custom paper only
    const char *width;
    const char *repeatX, *repeatY, *sheetDirection, *finishDirection;
    const char *finishedHeight, *finishedWidth;
};

// Each row fills in the panes' keys, converts the map in place and compares the whole result, so a
// key left behind or added fails just as a wrong value does. With an empty or Auto orientation the
// paper decides the finish direction: A4LEF gives Landscape and A3 gives Portrait.
TEST(Imposition, NupLayoutsAndFinishedSizes)
{
    // A finished side is a sheet side divided by the repeat along it, with the fraction dropped.
    // For 16up on A4SEF, 168378 / 4 = 42094.5 gives 42094 and 119056 / 4 gives 29764. The custom
    // row gives 1000 / 2 = 500 and 3000 / 4 = 750. An unknown page count falls back to the 2 by 1
    // layout, and an unknown paper to sizes of 0.
    const NupCase cases[] = {
        // A4SEF 168378 x 119056: L = 168378, S = 119056
        {"4up", "A4SEF", "Portrait", "", "", "2", "2", "Portrait", "Portrait", "84189", "59528"},
        // A3 is not a landscape paper: portrait finish, 168378 by half of 238111
        {"2up", "A3", "Auto", "", "", "2", "1", "Landscape", "Portrait", "168378", "119055"},
        {"2up", "A4LEF", "", "", "", "1", "2", "Portrait", "Landscape", "119056", "84189"},
        {"8up", "Custom", "Landscape", "1000", "3000", "2", "4", "Portrait", "Landscape", "500", "750"},
        {"16up", "A4SEF", "Landscape", "", "", "4", "4", "Landscape", "Landscape", "42094", "29764"},
        {"32up", "A4SEF", "Portrait", "", "", "8", "4", "Landscape", "Portrait", "29764", "21047"},
        {"5up", "NotAPaper", "Portrait", "", "", "2", "1", "Landscape", "Portrait", "0", "0"},
    };
    for (const NupCase &c : cases) {
        SCOPED_TRACE(std::string(c.pages) + " " + c.paper);
        // ColorMode goes in as Color and is expected back as Gray, so the conversion has to
        // overwrite a value that is already present.
        QVariantMap d{{"ImpositionMode_ImpositionCustomMode", "Nup"},
                      {"ImpositionNup_NumOfPages", c.pages},
                      {"ChgPrintPaperSizeType", c.paper},
                      {"DocumentOrientation", c.orientation},
                      {"ImpositionNup_Fitting", "True"},
                      {"ColorMode", "Color"}};
        if (*c.length) {
            d.insert("ChgPrintPaperSizeLength", c.length);
            d.insert("ChgPrintPaperSizeWidth", c.width);
        }
        C::convertToCanonicalImpositionKeyword(d);
        // The sheet size keys are present for every paper but hold text only for a custom one,
        // where the length becomes the height: 1000 by 3000. No key starting with ImpositionNup_
        // is listed, so the conversion must remove the panes' own keys, while the paper type and
        // the orientation stay.
        const QVariantMap expected{{"ColorMode", "Gray"},
                                   {"ImpositionMode", "Job"},
                                   {"ImpositionCustomMode", "Nup"},
                                   {"Fitting", "True"},
                                   {"LayoutRepeatX", c.repeatX},
                                   {"LayoutRepeatY", c.repeatY},
                                   {"SheetDirection", c.sheetDirection},
                                   {"FinishSheetDirection", c.finishDirection},
                                   {"FinishFixedForm", "Custom"},
                                   {"FinishedSizeName", ""},
                                   {"FinishedSizeHeight", c.finishedHeight},
                                   {"FinishedSizeWidth", c.finishedWidth},
                                   {"LayoutBaseFile", "NUp-1side.json"},
                                   {"ImpositionAutoDuplex", "False"},
                                   {"FixedForm", c.paper},
                                   {"SheetSizeName", ""},
                                   {"SheetSizeHeight", *c.length ? c.length : ""},
                                   {"SheetSizeWidth", *c.width ? c.width : ""},
                                   {"FascicleMode", "None"},
                                   {"NumberOfFascicle", "16"},
                                   {"RotationAngle", "Rotate0"},
                                   {"ChgPrintPaperSizeType", c.paper},
                                   {"DocumentOrientation", c.orientation}};
        // Only the custom row sets these two keys. Dropping them from a copy lets one expected map
        // serve all the rows.
        QVariantMap got = d;
        got.remove("ChgPrintPaperSizeLength");
        got.remove("ChgPrintPaperSizeWidth");
        EXPECT_EQ(got, expected);
    }
}

TEST(Imposition, Booklet)
{
    // The creep of 2.5 leaves as BackMargin 1417, while CreepTotalOffset stays 0. The scale is
    // that of the paper sizes: the 297 mm of A4 are 168378, about 566.93 per millimetre, and 2.5 x
    // 566.93 = 1417.3.
    QVariantMap d{{"ImpositionMode_ImpositionCustomMode", "Booklet"},
                  {"ChgPrintPaperSizeType", "A4LEF"},
                  {"ImpositionBooklet_LayoutBaseFile", "Right"},
                  {"ImpositionBooklet_CreepTotalOffset", "2.5"},
                  {"DocumentOrientation", "Landscape"},
                  {"ImpositionBooklet_Fitting", "False"}};
    C::convertToCanonicalImpositionKeyword(d);
    // A booklet halves the long side of the sheet, 168378 / 2 = 84189, and keeps 119056 as the
    // height, so the finish is Portrait on a Landscape sheet. The Landscape document also turns
    // the pages by 90 degrees. The repeats stay at 1 by 1, and the 2x1 arrangement shows in the
    // layout file's name.
    const QVariantMap expected{{"ColorMode", "Gray"},
                               {"ImpositionMode", "Job"},
                               {"ImpositionCustomMode", "Booklet"},
                               {"Fitting", "False"},
                               {"LayoutBaseFile", "SaddleStiching2x1(RightBinding).json"},
                               {"CreepSetting", "False"},
                               {"CreepTotalOffset", "0"},
                               {"CreepInitialOffsetX", "0"},
                               {"BackMargin", "1417"},
                               {"FinishSheetDirection", "Portrait"},
                               {"FinishFixedForm", "Custom"},
                               {"FinishedSizeName", ""},
                               {"FinishedSizeHeight", "119056"},
                               {"FinishedSizeWidth", "84189"},
                               {"SheetDirection", "Landscape"},
                               {"RotationAngle", "Rotate90"},
                               {"FixedForm", "A4LEF"},
                               {"SheetSizeName", ""},
                               {"SheetSizeHeight", ""},
                               {"SheetSizeWidth", ""},
                               {"ImpositionAutoDuplex", "True"},
                               {"NupLayout", "Z"},
                               {"LayoutRepeatX", "1"},
                               {"LayoutRepeatY", "1"},
                               {"ChgPrintPaperSizeType", "A4LEF"},
                               {"DocumentOrientation", "Landscape"}};
    EXPECT_EQ(d, expected);

    // The same map goes back. The first conversion removed the panes' keys, so these values are
    // rebuilt: Right from the layout file's name, and 2.50 from 1417 / 566.93 = 2.499 written with
    // two decimals. Repeats of 1 by 1 match no N-up layout, which gives 2up.
    C::convertToInternalImpositionKeyword(d);
    EXPECT_EQ(d.value("ImpositionMode_ImpositionCustomMode"), QVariant("Booklet"));
    EXPECT_EQ(d.value("ImpositionBooklet_LayoutBaseFile"), QVariant("Right"));
    EXPECT_EQ(d.value("ImpositionBooklet_CreepTotalOffset"), QVariant("2.50"));
    EXPECT_EQ(d.value("ImpositionNup_NumOfPages"), QVariant("2up"));
    for (const char *gone : {"LayoutRepeatX", "LayoutBaseFile", "BackMargin", "FinishedSizeHeight", "FixedForm"})
        EXPECT_FALSE(d.contains(gone)) << gone;
    // These server keys survive the way back, so a map in the panes' form may still hold them
    // beside the panes' own keys.
    for (const char *kept : {"ColorMode", "RotationAngle", "ImpositionAutoDuplex", "NupLayout", "Fitting"})
        EXPECT_TRUE(d.contains(kept)) << kept;

    // Neither a binding nor a creep is set here, which shows the defaults: left binding, and no
    // BackMargin at all rather than one of 0.
    QVariantMap left{{"ImpositionMode_ImpositionCustomMode", "Booklet"},
                     {"ChgPrintPaperSizeType", "NoChange"},
                     {"DocumentOrientation", "Portrait"}};
    C::convertToCanonicalImpositionKeyword(left);
    EXPECT_EQ(left.value("LayoutBaseFile"), QVariant("SaddleStiching2x1(LeftBinding).json"));
    EXPECT_EQ(left.value("RotationAngle"), QVariant("Rotate0"));
    EXPECT_FALSE(left.contains("FixedForm")) << "NoChange keeps the sheet keys out";
    EXPECT_FALSE(left.contains("BackMargin"));
}

TEST(Imposition, OtherModes)
{
    // The invalid QVariant stands for a map without a mode key; its null pointers mean that the
    // conversion writes no server mode either.
    const std::tuple<QVariant, const char *, const char *> cases[] = {
        {"Off", "Off", "Advanced"}, {"Template", "Template", "Advanced"}, {QVariant(), nullptr, nullptr}};
    for (const auto &[mode, server, custom] : cases) {
        QVariantMap d{{"ImpositionNup_NumOfPages", "4up"}, {"ImpositionNup_Fitting", "True"}};
        if (mode.isValid())
            d.insert("ImpositionMode_ImpositionCustomMode", mode);
        C::convertToCanonicalImpositionKeyword(d);
        // The N-up pane keys go in with Fitting True, yet the result is False with repeats of 1 by
        // 1. The panes' N-up values count only while N-up is the mode in force, but they are
        // removed in any case. With no paper type given, no sheet keys appear.
        QVariantMap expected{{"ColorMode", "Gray"},
                             {"Fitting", "False"},
                             {"LayoutRepeatX", "1"},
                             {"LayoutRepeatY", "1"},
                             {"LayoutBaseFile", "Normal-1side.json"},
                             {"SheetDirection", "Landscape"},
                             {"CreepTotalOffset", "0"},
                             {"BackMargin", "0"}};
        if (server) {
            expected.insert("ImpositionMode", server);
            expected.insert("ImpositionCustomMode", custom);
        }
        EXPECT_EQ(d, expected);
    }
}

TEST(Imposition, BackToThePanes)
{
    struct Case
    {
        QVariantMap server;
        const char *mode; // nullptr: not stored
        const char *pages;
    };
    // Repeats of 2 by 4 on a Portrait sheet match the 8up layout, while 3 by 3 matches none and
    // falls back to 2up without leaving N-up mode. An unknown ImpositionMode gives Off even beside
    // a custom mode of Nup. Without the custom mode key no mode is stored.
    const Case cases[] = {
        {{{"ImpositionMode", "Job"},
          {"ImpositionCustomMode", "Nup"},
          {"LayoutRepeatX", "2"},
          {"LayoutRepeatY", "4"},
          {"SheetDirection", "Portrait"}},
         "Nup",
         "8up"},
        {{{"ImpositionMode", "Job"},
          {"ImpositionCustomMode", "Nup"},
          {"LayoutRepeatX", "3"},
          {"LayoutRepeatY", "3"},
          {"SheetDirection", "Portrait"}},
         "Nup",
         "2up"},
        {{{"ImpositionMode", "Job"}, {"ImpositionCustomMode", "Advanced"}}, "Off", "2up"},
        {{{"ImpositionMode", "Template"}, {"ImpositionCustomMode", "Advanced"}}, "Template", "2up"},
        {{{"ImpositionMode", "Other"}, {"ImpositionCustomMode", "Nup"}}, "Off", "2up"},
        {{{"ImpositionMode", "Job"}}, nullptr, "2up"},
    };
    for (const Case &c : cases) {
        QVariantMap d = c.server;
        C::convertToInternalImpositionKeyword(d);
        if (c.mode)
            EXPECT_EQ(d.value("ImpositionMode_ImpositionCustomMode"), QVariant(c.mode));
        else
            EXPECT_FALSE(d.contains("ImpositionMode_ImpositionCustomMode"));
        // The panes' other keys are filled in whatever the mode, so each pane finds a value: 2up,
        // Left and 0.00 when the server's keys say nothing else.
        EXPECT_EQ(d.value("ImpositionNup_NumOfPages"), QVariant(c.pages));
        EXPECT_EQ(d.value("ImpositionBooklet_LayoutBaseFile"), QVariant("Left"));
        EXPECT_EQ(d.value("ImpositionBooklet_CreepTotalOffset"), QVariant("0.00"));
    }
    // An empty map is the exception: it gets no defaults and stays empty.
    QVariantMap empty;
    C::convertToInternalImpositionKeyword(empty);
    EXPECT_TRUE(empty.isEmpty());
}

TEST(Imposition, NupThereAndBackKeepsThePageCount)
{
    for (const char *pages : {"2up", "4up", "8up", "16up", "32up"}) {
        for (const char *orientation : {"Portrait", "Landscape"}) {
            QVariantMap d{{"ImpositionMode_ImpositionCustomMode", "Nup"},
                          {"ImpositionNup_NumOfPages", pages},
                          {"ChgPrintPaperSizeType", "B4"},
                          {"DocumentOrientation", orientation}};
            // The first call removes the page count, so the second has to work it out from the
            // repeats and the sheet direction. Both orientations are tried because the repeats for
            // one count can differ between them.
            C::convertToCanonicalImpositionKeyword(d);
            C::convertToInternalImpositionKeyword(d);
            EXPECT_EQ(d.value("ImpositionNup_NumOfPages"), QVariant(pages)) << pages << orientation;
            EXPECT_EQ(d.value("ImpositionMode_ImpositionCustomMode"), QVariant("Nup"));
        }
    }
}

TEST(Imposition, PaperTable)
{
    // The inner parentheses keep the commas of the braced map from being read as separate macro
    // arguments.
    EXPECT_EQ(C::getCepSizeFromPaperSizeType("A4SEF"),
              (QVariantMap{{"typeNum", "3"}, {"height", "168378"}, {"width", "119056"}}));
    EXPECT_EQ(C::getCepSizeFromPaperSizeType("50x70SEF").value("typeNum"), QVariant("145"));
    // Paper names are matched with their case, and an unknown name gives an empty map, not an
    // entry with zeros.
    EXPECT_TRUE(C::getCepSizeFromPaperSizeType("a4sef").isEmpty());
    // The direction follows the feed edge in the paper's name; a name without LEF, even an empty
    // one, counts as Portrait.
    EXPECT_EQ(C::getImpositionFinishedSheetDirection("SpecialA4LEF"), QStringLiteral("Landscape"));
    EXPECT_EQ(C::getImpositionFinishedSheetDirection("SpecialA4SEF"), QStringLiteral("Portrait"));
    EXPECT_EQ(C::getImpositionFinishedSheetDirection(""), QStringLiteral("Portrait"));
}

} // namespace
