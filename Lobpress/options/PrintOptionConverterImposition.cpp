// Imposition: the panes' N-up/booklet keywords <-> the server's layout description.

#include "Lobpress/options/PrintOptionConverter.h"

#include "Lobpress/options/PrintOptionConverter_p.h"

#include <QHash>

#include <array>
#include <cstdint>

using namespace optionconv;

namespace {

// One named paper. Height and width are kept as two separate sides and not as long and short, so
// A4LEF (119056 high, 168378 wide) and A4SEF (168378 high, 119056 wide) are different entries for
// the same sheet.
struct PaperSize
{
    // This is the lookup key, written exactly as the panes put it in ChgPrintPaperSizeType.
    const char *name;
    // The number handed out as "typeNum". The numbers have gaps, so it is neither an index into
    // the table nor a count.
    int typeNum;
    int height; // 1/14400 inch
    int width;
};

// Lookup has to go by name, because sizes repeat under different type numbers: A4LEF (2) and
// A4Booklet (49) are both 119056 by 168378. The sides are passed on as they stand, and some inch
// sizes carry one extra unit, such as 115201 for 8 inches where 8 * 14400 is 115200. A new paper
// that is wider than tall also needs its name in getImpositionFinishedSheetDirection, which does
// not look at this table.
constexpr std::array kPaperSizes = {
    PaperSize{"A3", 1, 238111, 168378},
    PaperSize{"A4LEF", 2, 119056, 168378},
    PaperSize{"A4SEF", 3, 168378, 119056},
    PaperSize{"A5", 4, 119056, 83906},
    PaperSize{"B4", 5, 206363, 145701},
    PaperSize{"B5LEF", 6, 103182, 145701},
    PaperSize{"B5SEF", 7, 145701, 103182},
    PaperSize{"B6", 8, 103182, 72567},
    PaperSize{"80x100LEF", 10, 115201, 144001},
    PaperSize{"80x100SEF", 11, 144001, 115201},
    PaperSize{"85x110LEF", 12, 122401, 158401},
    PaperSize{"85x110SEF", 13, 158401, 122401},
    PaperSize{"85x130", 14, 187201, 122401},
    PaperSize{"85x140", 15, 201601, 122401},
    PaperSize{"110x170", 16, 244801, 158401},
    PaperSize{"120x180", 17, 259201, 172801},
    PaperSize{"126x177", 18, 255119, 181418},
    PaperSize{"Hagaki", 19, 83906, 56693},
    PaperSize{"DoublePostcardSEF", 22, 113386, 83906},
    PaperSize{"A2LEF", 30, 238111, 336756},
    PaperSize{"B3LEF", 38, 206363, 291969},
    PaperSize{"A4Booklet", 49, 119056, 168378},
    PaperSize{"B5Booklet", 50, 103182, 145701},
    PaperSize{"A5Booklet", 51, 83906, 119056},
    PaperSize{"85x110Booklet", 52, 122401, 158401},
    PaperSize{"A5LEF", 53, 83906, 119056},
    PaperSize{"130x180", 57, 259201, 187201},
    PaperSize{"A6", 62, 83906, 59528},
    PaperSize{"126x192", 65, 276332, 181418},
    PaperSize{"260x180", 66, 259201, 374401},
    PaperSize{"130x190", 67, 273601, 187201},
    PaperSize{"Envchou3SEF", 68, 133229, 68032},
    PaperSize{"A6Booklet", 71, 59528, 83906},
    PaperSize{"B6Booklet", 72, 72567, 103182},
    PaperSize{"8Kai", 76, 219969, 151371},
    PaperSize{"16KaiLEF", 77, 109985, 151371},
    PaperSize{"Envkaku2SEF", 78, 188221, 136063},
    PaperSize{"16Kai", 79, 151371, 109985},
    PaperSize{"8KaiC", 82, 221103, 153071},
    PaperSize{"16KaiC", 83, 153071, 110552},
    PaperSize{"16KaiLEFC", 84, 110552, 153071},
    PaperSize{"Envkaku20", 88, 183686, 129827},
    PaperSize{"Envkaku6", 89, 129827, 91843},
    PaperSize{"260x190", 104, 273601, 374401},
    PaperSize{"Kikuban16LEF", 106, 90142, 132662},
    PaperSize{"Kikuban16SEF", 107, 132662, 90142},
    PaperSize{"Kikuban8LEF", 108, 132662, 180284},
    PaperSize{"Kikuban8SEF", 109, 180284, 132662},
    PaperSize{"Kikuban4SEF", 110, 265890, 180284},
    PaperSize{"Shirokuban16LEF", 111, 111686, 154205},
    PaperSize{"Shirokuban16SEF", 112, 154205, 111686},
    PaperSize{"Shirokuban8SEF", 113, 223371, 154205},
    PaperSize{"Envkaku1SEF", 114, 216567, 153071},
    PaperSize{"Envkaku3LEF", 115, 122457, 157040},
    PaperSize{"Envkaku3SEF", 116, 157040, 122457},
    PaperSize{"Envyou2SEF", 117, 91843, 64630},
    PaperSize{"Envyou3SEF", 118, 83906, 55560},
    PaperSize{"Envyou4SEF", 119, 133229, 59528},
    PaperSize{"Envyouchou3LEF", 120, 68032, 133229},
    PaperSize{"Envyouchou3SEF", 121, 133229, 68032},
    PaperSize{"Envkaku7SEF", 129, 116221, 80504},
    PaperSize{"Envkaku8SEF", 130, 111686, 67465},
    PaperSize{"Envyou6SEF", 131, 107717, 55560},
    PaperSize{"Envchou1SEF", 132, 188221, 80504},
    PaperSize{"Envchou2SEF", 133, 157040, 67465},
    PaperSize{"110x150SEF", 134, 216000, 158400},
    PaperSize{"A4CoverLEF", 135, 126425, 168378},
    PaperSize{"90x110LEF", 137, 129600, 158400},
    PaperSize{"SpecialA4LEF", 139, 128126, 175748},
    PaperSize{"SpecialA4SEF", 140, 175748, 128126},
    PaperSize{"DtSpecialA3SEF", 142, 244913, 175748},
    PaperSize{"40x60", 81, 86400, 57600},
    PaperSize{"50x70SEF", 145, 100800, 72000},
};

// Exact, case-sensitive search by name. The result points into the static table, so nobody frees
// it. "Custom" and "NoChange" are not papers in the table and give nullptr, as does an unknown
// name, so callers have to test the result.
const PaperSize *findPaper(const QString &type)
{
    for (const PaperSize &p : kPaperSizes) {
        if (type == QLatin1String(p.name))
            return &p;
    }
    return nullptr;
}

// One row of the N-up layout table. The finished size is one side of the paper
// shifted right: (longSide ? L : S) >> shift.
struct NupLayout
{
    // This is the count keyword from the pane, matched whole in one direction and written back in
    // the other.
    const char *pages;
    // Each layout text holds three fields joined by underscores: repeat in X, repeat in Y and
    // sheet direction. "2_1_Landscape" means two across, one down, on a landscape sheet. The
    // forward conversion splits it and the backward one rebuilds it to compare, so the field order
    // has to stay the same in both.
    const char *portraitLayout;
    const char *otherLayout;
    // The finished size depends on the sheet and the row but not on whether the portrait or the
    // other layout was picked. For 2up on A4 the height is the short side, 119056, and the width
    // is the long side shifted by 1, 84189.
    bool heightFromLong;
    int heightShift;
    bool widthFromLong;
    int widthShift;
};

// No layout text occurs twice in the table, so a text read back from the server leads to a single
// page count. A new row has to keep that, and its two repeats have to multiply to its count, as 8
// by 4 does for 32up.
constexpr std::array kNupLayouts = {
    NupLayout{"2up", "2_1_Landscape", "1_2_Portrait", false, 0, true, 1},
    NupLayout{"4up", "2_2_Portrait", "2_2_Landscape", true, 1, false, 1},
    NupLayout{"8up", "4_2_Landscape", "2_4_Portrait", false, 1, true, 2},
    NupLayout{"16up", "4_4_Portrait", "4_4_Landscape", true, 2, false, 2},
    NupLayout{"32up", "8_4_Landscape", "4_8_Portrait", false, 2, true, 3},
};

// The returned reference points into the static table and stays valid for the life of the program.
const NupLayout &nupLayout(const QString &pages)
{
    for (const NupLayout &row : kNupLayouts) {
        if (pages == QLatin1String(row.pages))
            return row;
    }
    return kNupLayouts.front(); // the panes offer only the five counts; 2-up is their default
}

// The panes' joined mode key. It holds Off, Template, Nup or Booklet in one value, where the
// server uses the two keys ImpositionMode and ImpositionCustomMode.
const QString kModeKey = QStringLiteral("ImpositionMode_ImpositionCustomMode");
// The file name is the sole record of the binding side on the server's end. The way back compares
// with this exact text and takes any other name as left binding, so the spelling has to stay as it
// is.
const QString kRightBindingFile = QStringLiteral("SaddleStiching2x1(RightBinding).json");
const QString kLeftBindingFile = QStringLiteral("SaddleStiching2x1(LeftBinding).json");

// The sheet in 1/14400 inch, as the server compares sides: unsigned 32-bit.
struct Sheet
{
    uint32_t height = 0;
    uint32_t width = 0;
    // The orientation of the paper drops out here: A4LEF and A4SEF both give 168378, so both
    // finish at the same N-up and booklet sizes. For a square sheet the two sides are equal.
    uint32_t longSide() const { return height > width ? height : width; }
    uint32_t shortSide() const { return height > width ? width : height; }
};

// A custom sheet takes its length as the height and its width as the width, a named one takes both
// from the table. "NoChange" and unknown names leave the sheet at 0 by 0, and the finished sizes
// computed from it are then 0 as well.
Sheet sheetOf(const QVariantMap &dict)
{
    const QString type = text(dict.value(QStringLiteral("ChgPrintPaperSizeType")));
    Sheet s;
    if (type == QLatin1String("Custom")) {
        s.height = uint32_t(integerValue(dict.value(QStringLiteral("ChgPrintPaperSizeLength"))));
        s.width = uint32_t(integerValue(dict.value(QStringLiteral("ChgPrintPaperSizeWidth"))));
    } else if (const PaperSize *p = findPaper(type)) {
        s.height = uint32_t(p->height);
        s.width = uint32_t(p->width);
    }
    return s;
}

// The cast to signed matters for large values: anything above 2147483647 comes out negative, so
// 4294967295 is written as -1.
QString unitsText(uint32_t v)
{
    return decimal(int32_t(v));
} // "%d" of the unsigned value

} // namespace

// The direction comes from a list of names and not from comparing the sides. "Custom", "NoChange"
// and every other name outside the list therefore count as Portrait, even when a custom sheet is
// wider than tall.
QString PrintOptionConverter::getImpositionFinishedSheetDirection(const QString &paperType)
{
    static const QStringList kLandscape = {
        QStringLiteral("A4LEF"),           QStringLiteral("B5LEF"),        QStringLiteral("80x100LEF"),
        QStringLiteral("85x110LEF"),       QStringLiteral("A2LEF"),        QStringLiteral("B3LEF"),
        QStringLiteral("A4Booklet"),       QStringLiteral("B5Booklet"),    QStringLiteral("A5Booklet"),
        QStringLiteral("85x110Booklet"),   QStringLiteral("A5LEF"),        QStringLiteral("260x180"),
        QStringLiteral("A6Booklet"),       QStringLiteral("B6Booklet"),    QStringLiteral("16KaiLEF"),
        QStringLiteral("260x190"),         QStringLiteral("Kikuban16LEF"), QStringLiteral("Kikuban8LEF"),
        QStringLiteral("Shirokuban16LEF"), QStringLiteral("Envkaku3LEF"),  QStringLiteral("16KaiLEFC"),
        QStringLiteral("A4CoverLEF"),      QStringLiteral("90x110LEF"),    QStringLiteral("SpecialA4LEF")};
    return kLandscape.contains(paperType) ? QStringLiteral("Landscape") : QStringLiteral("Portrait");
}

// An unknown name gives an empty map, which the caller can tell from a hit. The values are decimal
// texts: A4SEF yields typeNum 3, height 168378 and width 119056.
QVariantMap PrintOptionConverter::getCepSizeFromPaperSizeType(const QString &paperType)
{
    const PaperSize *p = findPaper(paperType);
    if (!p)
        return {};
    return {{QStringLiteral("typeNum"), decimal(p->typeNum)},
            {QStringLiteral("height"), decimal(p->height)},
            {QStringLiteral("width"), decimal(p->width)}};
}

// Fixed values for settings the panes do not offer in the given mode, overwriting what the
// dictionary holds. The forward conversion calls this last in each branch, after the layout has
// been worked out. For Nup it leaves the repeats alone, as they come from the table; for Booklet
// it sets them to 1 by 1 but leaves RotationAngle, which follows the document. Any other mode
// changes nothing.
void PrintOptionConverter::restoreDefaultSettigImposition(QVariantMap &dict, const QString &impositionMode)
{
    if (impositionMode == QLatin1String("Nup")) {
        dict.insert(QStringLiteral("FascicleMode"), QStringLiteral("None"));
        dict.insert(QStringLiteral("NumberOfFascicle"), QStringLiteral("16"));
        dict.insert(QStringLiteral("RotationAngle"), QStringLiteral("Rotate0"));
    } else if (impositionMode == QLatin1String("Booklet")) {
        dict.insert(QStringLiteral("ImpositionAutoDuplex"), QStringLiteral("True"));
        dict.insert(QStringLiteral("NupLayout"), QStringLiteral("Z"));
        dict.insert(QStringLiteral("LayoutRepeatX"), QStringLiteral("1"));
        dict.insert(QStringLiteral("LayoutRepeatY"), QStringLiteral("1"));
    }
}

// "NoChange" returns before anything is written, so sheet keys already in the dictionary keep
// their values. Otherwise FixedForm carries the paper type, and height and width are filled for
// "Custom" alone; a named paper is identified by its name and gets empty sizes.
void PrintOptionConverter::convertImpositionSheetSize(QVariantMap &dict)
{
    const QString type = text(dict.value(QStringLiteral("ChgPrintPaperSizeType")));
    if (type == QLatin1String("NoChange"))
        return;
    const bool custom = type == QLatin1String("Custom");
    dict.insert(QStringLiteral("FixedForm"), type);
    dict.insert(QStringLiteral("SheetSizeName"), QString());
    dict.insert(QStringLiteral("SheetSizeHeight"),
                custom ? text(dict.value(QStringLiteral("ChgPrintPaperSizeLength"))) : QString());
    dict.insert(QStringLiteral("SheetSizeWidth"),
                custom ? text(dict.value(QStringLiteral("ChgPrintPaperSizeWidth"))) : QString());
}

// Turns the pane keywords into the server's layout description, in place. The joined mode is read
// into a local first, because its key is removed before the later branches need it. Nup and
// Booklet compute their own layout; Off, Template, an unknown mode and a missing mode key share
// the plain one-page layout at the end.
void PrintOptionConverter::convertToCanonicalImpositionKeyword(QVariantMap &dict)
{
    // The imposition's own colour mode, distinct from the print colour "ColorModel".
    dict.insert(QStringLiteral("ColorMode"), QStringLiteral("Gray"));

    const bool hasMode = dict.contains(kModeKey);
    const QString mode = text(dict.value(kModeKey));
    // False stands unless the pane of the active mode supplies its own value, so a fitting choice
    // left over in the Nup pane has no effect on a booklet.
    QVariant fitting = QStringLiteral("False");
    if (hasMode) {
        // First is the server's ImpositionMode, second its ImpositionCustomMode. Nup and Booklet
        // are both "Job" there and differ in the second value alone.
        static const QHash<QString, QPair<QString, QString>> kModes = {
            {QStringLiteral("Off"), {QStringLiteral("Off"), QStringLiteral("Advanced")}},
            {QStringLiteral("Template"), {QStringLiteral("Template"), QStringLiteral("Advanced")}},
            {QStringLiteral("Nup"), {QStringLiteral("Job"), QStringLiteral("Nup")}},
            {QStringLiteral("Booklet"), {QStringLiteral("Job"), QStringLiteral("Booklet")}}};
        // An unknown joined mode is printed without imposition rather than left half-set.
        const auto server = kModes.value(mode, kModes.value(QStringLiteral("Off")));
        dict.insert(QStringLiteral("ImpositionMode"), server.first);
        dict.insert(QStringLiteral("ImpositionCustomMode"), server.second);
        dict.remove(kModeKey);
        if (mode == QLatin1String("Nup") && dict.contains(QStringLiteral("ImpositionNup_Fitting")))
            fitting = dict.value(QStringLiteral("ImpositionNup_Fitting"));
        else if (mode == QLatin1String("Booklet") && dict.contains(QStringLiteral("ImpositionBooklet_Fitting")))
            fitting = dict.value(QStringLiteral("ImpositionBooklet_Fitting"));
    }
    // Both pane keys go even when the mode key is missing, which means the value has to be picked
    // up above before this point.
    dict.remove(QStringLiteral("ImpositionNup_Fitting"));
    dict.remove(QStringLiteral("ImpositionBooklet_Fitting"));
    dict.insert(QStringLiteral("Fitting"), fitting);

    if (hasMode && mode == QLatin1String("Nup")) {
        const QString orientation = text(dict.value(QStringLiteral("DocumentOrientation")));
        // A document orientation other than exactly Portrait or Landscape is replaced by the
        // direction that belongs to the paper name.
        const QString finish = (orientation == QLatin1String("Portrait") || orientation == QLatin1String("Landscape"))
                                   ? orientation
                                   : getImpositionFinishedSheetDirection(
                                       text(dict.value(QStringLiteral("ChgPrintPaperSizeType"))));
        const Sheet sheet = sheetOf(dict);
        const NupLayout &row = nupLayout(text(dict.value(QStringLiteral("ImpositionNup_NumOfPages"))));
        // The finish direction picks the layout text, and the three parts are then read by index,
        // so each text in the table needs two underscores.
        const QStringList layout =
            QString::fromLatin1(finish == QLatin1String("Portrait") ? row.portraitLayout : row.otherLayout).split(u'_');
        // The shift divides by a power of two and drops the remainder. For 4up on A3 the height is
        // 238111 >> 1 = 119055 and the width 168378 >> 1 = 84189.
        const uint32_t height = (row.heightFromLong ? sheet.longSide() : sheet.shortSide()) >> row.heightShift;
        const uint32_t width = (row.widthFromLong ? sheet.longSide() : sheet.shortSide()) >> row.widthShift;
        dict.insert(QStringLiteral("LayoutRepeatX"), layout.at(0));
        dict.insert(QStringLiteral("LayoutRepeatY"), layout.at(1));
        dict.insert(QStringLiteral("SheetDirection"), layout.at(2));
        dict.insert(QStringLiteral("FinishSheetDirection"), finish);
        dict.insert(QStringLiteral("FinishFixedForm"), QStringLiteral("Custom"));
        dict.insert(QStringLiteral("FinishedSizeName"), QString());
        dict.insert(QStringLiteral("FinishedSizeHeight"), unitsText(height));
        dict.insert(QStringLiteral("FinishedSizeWidth"), unitsText(width));
        dict.insert(QStringLiteral("LayoutBaseFile"), QStringLiteral("NUp-1side.json"));
        dict.insert(QStringLiteral("ImpositionAutoDuplex"), QStringLiteral("False"));
        convertImpositionSheetSize(dict);
        restoreDefaultSettigImposition(dict, mode);
    } else if (hasMode && mode == QLatin1String("Booklet")) {
        // Anything but "Right", a missing value included, means left binding.
        const bool right = text(dict.value(QStringLiteral("ImpositionBooklet_LayoutBaseFile")))
                           == QLatin1String("Right");
        dict.insert(QStringLiteral("LayoutBaseFile"), right ? kRightBindingFile : kLeftBindingFile);
        const QString creepKey = QStringLiteral("ImpositionBooklet_CreepTotalOffset");
        // The pane's creep offset in millimetres travels as BackMargin in 1/14400 inch, while the
        // server's own creep settings are switched off and zeroed. 2.54 mm becomes 1440. Without a
        // value none of these four keys is touched.
        if (hasValue(dict, creepKey)) {
            dict.insert(QStringLiteral("CreepSetting"), QStringLiteral("False"));
            dict.insert(QStringLiteral("CreepTotalOffset"), QStringLiteral("0"));
            dict.insert(QStringLiteral("CreepInitialOffsetX"), QStringLiteral("0"));
            dict.insert(QStringLiteral("BackMargin"),
                        decimal(integerValue(convertMmToCep(text(dict.value(creepKey))))));
            dict.remove(creepKey);
        }
        const Sheet sheet = sheetOf(dict);
        const QString orientation = text(dict.value(QStringLiteral("DocumentOrientation")));
        dict.insert(QStringLiteral("FinishSheetDirection"), QStringLiteral("Portrait"));
        dict.insert(QStringLiteral("FinishFixedForm"), QStringLiteral("Custom"));
        dict.insert(QStringLiteral("FinishedSizeName"), QString());
        // A booklet page is half the sheet, cut across the long side. A4 gives a height of 119056
        // and a width of 168378 >> 1 = 84189, whichever way the paper is fed, hence the fixed
        // Portrait page on a Landscape sheet.
        dict.insert(QStringLiteral("FinishedSizeHeight"), unitsText(sheet.shortSide()));
        dict.insert(QStringLiteral("FinishedSizeWidth"), unitsText(sheet.longSide() >> 1));
        dict.insert(QStringLiteral("SheetDirection"), QStringLiteral("Landscape"));
        dict.insert(QStringLiteral("RotationAngle"),
                    orientation == QLatin1String("Landscape") ? QStringLiteral("Rotate90") : QStringLiteral("Rotate0"));
        convertImpositionSheetSize(dict);
        restoreDefaultSettigImposition(dict, mode);
    } else {
        // The plain layout also resets the creep and back margin, so a margin from an earlier
        // booklet does not carry over.
        dict.insert(QStringLiteral("LayoutRepeatX"), QStringLiteral("1"));
        dict.insert(QStringLiteral("LayoutRepeatY"), QStringLiteral("1"));
        dict.insert(QStringLiteral("LayoutBaseFile"), QStringLiteral("Normal-1side.json"));
        dict.insert(QStringLiteral("SheetDirection"), QStringLiteral("Landscape"));
        dict.insert(QStringLiteral("CreepTotalOffset"), QStringLiteral("0"));
        dict.insert(QStringLiteral("BackMargin"), QStringLiteral("0"));
    }
    // Pane keys that the branch above did not consume are dropped here, such as the booklet
    // binding while Nup is active.
    dict.remove(QStringLiteral("ImpositionNup_NumOfPages"));
    dict.remove(QStringLiteral("ImpositionBooklet_LayoutBaseFile"));
    dict.remove(QStringLiteral("ImpositionBooklet_CreepTotalOffset"));
}

// The way back from the server's description to the pane keywords, in place. Every branch fills
// the page count, the binding and the creep offset, so a pane that is not active still gets a
// default. An empty dictionary stays empty instead of being filled with those defaults.
void PrintOptionConverter::convertToInternalImpositionKeyword(QVariantMap &dict)
{
    if (dict.isEmpty())
        return;
    QString joined = QStringLiteral("Off");
    const QString modeKey = QStringLiteral("ImpositionMode"), customKey = QStringLiteral("ImpositionCustomMode");
    // Both server keys are needed to build the joined one. If either is missing, neither is
    // removed, no joined key is written, and the panes get the values for Off.
    if (dict.contains(modeKey) && dict.contains(customKey)) {
        const QString mode = text(dict.value(modeKey));
        const QString custom = text(dict.value(customKey));
        // Template counts whatever the custom mode says, while "Job" counts with Nup or Booklet
        // alone. All other pairs become Off.
        if (mode == QLatin1String("Template"))
            joined = mode;
        else if (mode == QLatin1String("Job") && (custom == QLatin1String("Nup") || custom == QLatin1String("Booklet")))
            joined = custom;
        dict.insert(kModeKey, joined);
        dict.remove(modeKey);
        dict.remove(customKey);
    }
    if (joined == QLatin1String("Nup")) {
        // This rebuilds the table's text from its three parts. Both columns are compared because
        // the page count is the same for either: "2_1_Landscape" and "1_2_Portrait" both give 2up.
        // A combination outside the table, such as 3 by 1, falls back to 2up.
        const QString layout = text(dict.value(QStringLiteral("LayoutRepeatX"))) + u'_'
                               + text(dict.value(QStringLiteral("LayoutRepeatY"))) + u'_'
                               + text(dict.value(QStringLiteral("SheetDirection")));
        QString pages = QStringLiteral("2up");
        for (const NupLayout &row : kNupLayouts) {
            if (layout == QLatin1String(row.portraitLayout) || layout == QLatin1String(row.otherLayout)) {
                pages = QString::fromLatin1(row.pages);
                break;
            }
        }
        dict.insert(QStringLiteral("ImpositionNup_NumOfPages"), pages);
        dict.insert(QStringLiteral("ImpositionBooklet_LayoutBaseFile"), QStringLiteral("Left"));
        dict.insert(QStringLiteral("ImpositionBooklet_CreepTotalOffset"), QStringLiteral("0.00"));
    } else if (joined == QLatin1String("Booklet")) {
        const bool right = text(dict.value(QStringLiteral("LayoutBaseFile"))) == kRightBindingFile;
        dict.insert(QStringLiteral("ImpositionBooklet_LayoutBaseFile"),
                    right ? QStringLiteral("Right") : QStringLiteral("Left"));
        // The offset is read from BackMargin, where the forward conversion stored it, and not from
        // CreepTotalOffset, which was set to 0 there. 1440 comes back as 2.54.
        dict.insert(QStringLiteral("ImpositionBooklet_CreepTotalOffset"),
                    convertCepToMm(decimal(integerValue(dict.value(QStringLiteral("BackMargin"))))));
        dict.insert(QStringLiteral("ImpositionNup_NumOfPages"), QStringLiteral("2up"));
    } else {
        dict.insert(QStringLiteral("ImpositionNup_NumOfPages"), QStringLiteral("2up"));
        dict.insert(QStringLiteral("ImpositionBooklet_LayoutBaseFile"), QStringLiteral("Left"));
        dict.insert(QStringLiteral("ImpositionBooklet_CreepTotalOffset"), QStringLiteral("0.00"));
    }
    // These keys can go only after the branches above have read the repeats, the layout file and
    // the back margin. Fitting is not in the list, because setupScaleToFitValue still needs it.
    static const QStringList kServerOnly = {
        QStringLiteral("LayoutRepeatX"),       QStringLiteral("LayoutRepeatY"),
        QStringLiteral("LayoutBaseFile"),      QStringLiteral("CreepSetting"),
        QStringLiteral("BackMargin"),          QStringLiteral("CreepTotalOffset"),
        QStringLiteral("CreepInitialOffsetX"), QStringLiteral("FinishSheetDirection"),
        QStringLiteral("FinishFixedForm"),     QStringLiteral("FinishedSizeName"),
        QStringLiteral("FinishedSizeHeight"),  QStringLiteral("FinishedSizeWidth"),
        QStringLiteral("SheetDirection"),      QStringLiteral("FixedForm"),
        QStringLiteral("SheetSizeName"),       QStringLiteral("SheetSizeHeight"),
        QStringLiteral("SheetSizeWidth")};
    for (const QString &key : kServerOnly)
        dict.remove(key);
}
