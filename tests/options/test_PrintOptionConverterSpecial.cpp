// Special keywords between the internal and the canonical form.

#include "Lobpress/options/PrintOptionConverter.h"
#include "platform/LoginName.h"
#include "platform/SystemLog.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <clocale>
#include <pwd.h>
#include <unistd.h>

namespace {

using C = PrintOptionConverter;

// These converters take and return text, so rounding and number format are part of the contract.
// Lengths are in 1/14400 inch: 25.4 mm gives 14400, and 297 mm gives 168377.95, rounded to 168378.
// Magnifications are stored as tenths of a percent away from 100, so 105.5 becomes 55 and 95
// becomes -50. Line widths are scaled by 1000.
TEST(OptionUnits, LengthsMagnificationsAndLineWidths)
{
    struct Case
    {
        // One signature for all the converters lets a single table drive them through a plain
        // function pointer.
        QString (*convert)(const QString &);
        const char *in;
        const char *out;
    };
    // Unreadable text counts as 0, while a number followed by other text keeps its number: "12mm"
    // is read as 12 and gives 6803. The way back has a fixed number of decimals, so one unit,
    // about 0.0018 mm, prints as "0.00". A second decimal in a magnification does not round up:
    // 105.55 gives 55, not 56.
    const Case cases[] = {
        {&C::convertMmToCep, "0", "0"},
        {&C::convertMmToCep, "25.4", "14400"},
        {&C::convertMmToCep, "297", "168378"},
        {&C::convertMmToCep, "210", "119055"},  // one below the paper table's A4 width
        {&C::convertMmToCep, "0.0017639", "1"}, // 0.99999… rounds up
        {&C::convertMmToCep, "0.00088194", "0"},
        {&C::convertMmToCep, "-10", "-5669"}, // halves and more round away from zero
        {&C::convertMmToCep, "abc", "0"},
        {&C::convertMmToCep, "12mm", "6803"},
        {&C::convertCepToMm, "14400", "25.40"},
        {&C::convertCepToMm, "168378", "297.00"},
        {&C::convertCepToMm, "0", "0.00"},
        {&C::convertCepToMm, "1", "0.00"},
        {&C::convertCepToMm, "-5669", "-10.00"},
        {&C::convertMagToVKTL, "100", "0"},
        {&C::convertMagToVKTL, "105.5", "55"},
        {&C::convertMagToVKTL, "105.55", "55"},
        {&C::convertMagToVKTL, "99.5", "-5"},
        {&C::convertMagToVKTL, "95", "-50"},
        {&C::convertVKTLToMag, "0", "100.0"},
        {&C::convertVKTLToMag, "55", "105.5"},
        {&C::convertVKTLToMag, "-5", "99.5"},
        {&C::convertLineWidthToCanonical, "0.25", "250"},
        {&C::convertLineWidthToCanonical, "0.0005", "1"},
        {&C::convertLineWidthToCanonical, "1.5", "1500"},
        {&C::convertLineWidthToInternal, "250", "0.250"},
        {&C::convertLineWidthToInternal, "1500", "1.500"},
    };
    // Every step must read and write "." whatever the user's locale says.
    const char *previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // Qt keeps its own default locale apart from the C library's, so both are switched. German
    // writes a decimal comma, which would show up as "25,40" or as a number cut off at the point.
    QLocale::setDefault(QLocale(QLocale::German));
    // EXPECT rather than ASSERT keeps the loop going after a mismatch, so the locale is still put
    // back below.
    for (const Case &c : cases)
        EXPECT_EQ(c.convert(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
    // The default locale belongs to the whole process and would otherwise carry over into later
    // tests.
    QLocale::setDefault(QLocale::c());
    // setlocale returns null when the requested locale is not installed and then changes nothing,
    // so there is something to undo only when it returned a name. Without that locale the cases
    // still run under the German QLocale.
    if (previous)
        std::setlocale(LC_NUMERIC, "C");
}

// Takes each joined value apart and puts the same map back together, so the second conversion
// works on what the first one really wrote.
TEST(OptionSpecial, PunchSplitsAndJoins)
{
    struct Case
    {
        const char *joined;
        const char *punch;
        const char *holes;
        // Differs from the joined input in the rows that were refused: "CenterHoles2" splits to
        // None and None, and therefore comes back as "None".
        const char *back;
    };
    // MixSize is accepted with Holes3 but not with HolesMulti, and an unknown position such as
    // Center is refused as a whole. A refused value sets both halves to None instead of keeping
    // the half that could be read.
    const Case cases[] = {
        {"None", "None", "None", "None"},
        {"TopHolesMulti", "Top", "HolesMulti", "TopHolesMulti"},
        {"LeftHoles2", "Left", "Holes2", "LeftHoles2"},
        {"BottomHoles4", "Bottom", "Holes4", "BottomHoles4"},
        {"MixSizeHoles3", "MixSize", "Holes3", "MixSizeHoles3"},
        {"MixSizeHolesMulti", "None", "None", "None"},
        {"CenterHoles2", "None", "None", "None"},
    };
    for (const Case &c : cases) {
        QVariantMap d{{"Punch_PunchHoles", c.joined}};
        C::convertToCanonicalPunch(d);
        // Comparing the whole map also proves that the joined key is gone and that nothing else
        // was added.
        EXPECT_EQ(d, (QVariantMap{{"Punch", c.punch}, {"PunchHoles", c.holes}})) << c.joined;
        C::convertToInternalPunch(d);
        EXPECT_EQ(d, (QVariantMap{{"Punch_PunchHoles", c.back}})) << c.joined;
    }
    // The same forbidden pair coming from the canonical side must also end as None, since
    // canonical settings need not have passed through the split above.
    QVariantMap mixed{{"Punch", "MixSize"}, {"PunchHoles", "HolesMulti"}};
    C::convertToInternalPunch(mixed);
    EXPECT_EQ(mixed.value("Punch_PunchHoles"), QVariant("None"));
    // With PunchHoles missing there is nothing to join, so the map stays as it was: no joined key
    // appears and Punch is not removed.
    QVariantMap lone{{"Punch", "Left"}};
    C::convertToInternalPunch(lone);
    EXPECT_EQ(lone, (QVariantMap{{"Punch", "Left"}}));
}

// Fills all five slots whatever the count says, with values that name their crease: crease 3 has
// position 300, direction D3 and pressure Level3. There is no paper length, so swapCreaseKeyword
// moves the positions without recalculating them.
QVariantMap creases(int count)
{
    QVariantMap d{{"CreaseNum", QString::number(count)}};
    for (int i = 1; i <= 5; ++i) {
        d.insert(QStringLiteral("CreasePosition%1").arg(i), QString::number(i * 100));
        d.insert(QStringLiteral("CreaseDirection%1").arg(i), QStringLiteral("D%1").arg(i));
        d.insert(QStringLiteral("CreasePressureLevel%1").arg(i), QStringLiteral("Level%1").arg(i));
    }
    return d;
}

// The first count slots are reversed and the rest stay put: with 3 creases slots 1 and 3 trade
// places, while 4 and 5 keep theirs. A count of 6, more than there are slots, changes nothing.
TEST(OptionSpecial, CreasesAreReorderedPerCount)
{
    // Which crease ends up in each slot, per count.
    const std::pair<int, std::array<int, 5>> cases[] = {
        {1, {1, 2, 3, 4, 5}}, {2, {2, 1, 3, 4, 5}}, {3, {3, 2, 1, 4, 5}},
        {4, {4, 3, 2, 1, 5}}, {5, {5, 4, 3, 2, 1}}, {6, {1, 2, 3, 4, 5}},
    };
    for (const auto &[count, order] : cases) {
        QVariantMap d = creases(count);
        C::swapCreaseKeyword(d);
        for (int slot = 1; slot <= 5; ++slot) {
            // The slots are numbered from 1 but the array from 0. For count 4 and slot 1 this
            // reads order[0], which is 4, so position 400, D4 and Level4 are expected there.
            const int from = order[slot - 1];
            EXPECT_EQ(d.value(QStringLiteral("CreasePosition%1").arg(slot)).toString(), QString::number(from * 100));
            // Direction and pressure must travel with the position, or a crease would be folded
            // with another one's settings.
            EXPECT_EQ(d.value(QStringLiteral("CreaseDirection%1").arg(slot)).toString(),
                      QStringLiteral("D%1").arg(from));
            EXPECT_EQ(d.value(QStringLiteral("CreasePressureLevel%1").arg(slot)).toString(),
                      QStringLiteral("Level%1").arg(from));
        }
    }
}

// With a paper length present each position becomes length minus position, on top of the
// reordering. Slot 3 gets crease 1: 1000 - 300 = 700.
TEST(OptionSpecial, CreasePositionsCountFromTheOtherEdge)
{
    // Slot 4 lies beyond the count of 3, so it is not reordered, yet its position is still
    // recalculated. The empty second position has no number to subtract and must stay empty rather
    // than turn into 1000.
    QVariantMap d{{"CreaseNum", "3"},      {"ChgPrintPaperSizeLength", "1000"}, {"CreasePosition1", "300"},
                  {"CreasePosition2", ""}, {"CreasePosition3", "1000"},         {"CreasePosition4", "1400"}};
    platform::log::Capture capture;
    C::swapCreaseKeyword(d);
    EXPECT_EQ(d.value("CreasePosition1"), QVariant("0")); // was crease 3, at the far edge
    EXPECT_EQ(d.value("CreasePosition2"), QVariant(""));
    EXPECT_EQ(d.value("CreasePosition3"), QVariant("700"));
    // Beyond the paper: clamped to the edge, not wrapped to 4294966896.
    EXPECT_EQ(d.value("CreasePosition4"), QVariant("0"));
    EXPECT_TRUE(capture.containsPart("CreasePosition4 beyond the paper length"));
}

// No CreaseNum is given, so the creases keep their slots and each result can be matched to the
// input of the same number.
TEST(OptionSpecial, CreaseDistancesOutOfRangeAreRefused)
{
    // Lengths and positions from a favorite or a drop command: a distance that
    // does not fit is dropped with a log line, never wrapped.
    QVariantMap d{{"ChgPrintPaperSizeLength", "9223372036854775807"},
                  {"CreasePosition1", "-9223372036854775807"},
                  {"CreasePosition2", "9223372036854775807"},
                  {"CreasePosition3", "99999999999999999999"}};
    platform::log::Capture capture;
    C::swapCreaseKeyword(d);
    // The largest 64-bit length minus a negative position of the same size would be about twice
    // the range, so the key is removed altogether.
    EXPECT_FALSE(d.contains("CreasePosition1"));
    EXPECT_TRUE(capture.containsPart("CreasePosition1 out of range"));
    // Equal operands at the very top of the range still fit, and their difference is a plain 0.
    EXPECT_EQ(d.value("CreasePosition2"), QVariant("0"));
    // A position beyond long long reads as refused (0), so it lies at the near edge.
    EXPECT_EQ(d.value("CreasePosition3"), QVariant("9223372036854775807"));
}

// Each imposition mode has its own fitting key, while the canonical form has a single Fitting. The
// mode decides which key is read on saving and which one is written on the way back.
TEST(OptionSpecial, ScaleToFitFollowsTheImpositionMode)
{
    struct Case
    {
        QVariantMap in;
        QVariant fitting;
    };
    // The second row holds both keys with opposite values, so the mode must pick the right one.
    // When the chosen mode has no key of its own, or no mode is set at all, the other mode's value
    // is not borrowed and the result is "False".
    const Case cases[] = {
        {{{"ImpositionMode_ImpositionCustomMode", "Nup"}, {"ImpositionNup_Fitting", "True"}}, "True"},
        {{{"ImpositionMode_ImpositionCustomMode", "Booklet"},
          {"ImpositionBooklet_Fitting", "True"},
          {"ImpositionNup_Fitting", "False"}},
         "True"},
        {{{"ImpositionMode_ImpositionCustomMode", "Nup"}, {"ImpositionBooklet_Fitting", "True"}}, "False"},
        {{{"ImpositionNup_Fitting", "True"}}, "False"},
    };
    for (const Case &c : cases) {
        QVariantMap d = c.in;
        C::saveScaleToFitValue(d);
        EXPECT_EQ(d.value("Fitting"), c.fitting);
    }
    QVariantMap back{{"ImpositionMode_ImpositionCustomMode", "Booklet"}, {"Fitting", "True"}};
    C::setupScaleToFitValue(back);
    EXPECT_EQ(back.value("ImpositionBooklet_Fitting"), QVariant("True"));
    // The key of the inactive mode must not be created, as it would look like a setting the user
    // had made.
    EXPECT_FALSE(back.contains("ImpositionNup_Fitting"));
}

TEST(OptionSpecial, OutlineGraphicsAndPrinterMode)
{
    // Only level Emphasis0 turns the outline off here; a dictionary without any level counts as
    // on.
    const std::pair<QVariantMap, const char *> outline[] = {
        {{{"OutlineEmphasisLevel", "Emphasis0"}}, "False"},
        {{{"OutlineEmphasisLevel", "Emphasis2"}}, "True"},
        {{}, "True"},
    };
    for (const auto &[in, expected] : outline) {
        QVariantMap d = in;
        C::convertToCanonicalOutlineEmphasisLevel(d);
        EXPECT_EQ(d.value("OutlineEmphasis"), QVariant(expected));
    }

    // The columns are the internal value, the expected base and mode, and the value rebuilt from
    // those two. System carries the mode Image, which does not show in the joined form, and an
    // unknown value falls back to System.
    const std::tuple<const char *, const char *, const char *, const char *> graphics[] = {
        {"JobImage", "Job", "Image", "JobImage"},
        {"JobText", "Job", "Text", "JobText"},
        {"System", "System", "Image", "System"},
        {"Other", "System", "Image", "System"},
    };
    for (const auto &[ex, base, mode, back] : graphics) {
        QVariantMap d{{"GraphicsTreatmentEx", ex}};
        C::convertToCanonicalGraphicsTreatmentEx(d);
        EXPECT_EQ(d.value("GraphicsTreatmentBase"), QVariant(base));
        EXPECT_EQ(d.value("GraphicsTreatmentMode"), QVariant(mode));
        // Without this removal the check below could pass on the old value instead of one rebuilt
        // from base and mode.
        d.remove("GraphicsTreatmentEx");
        C::convertToInternalGraphicsTreatmentEx(d);
        EXPECT_EQ(d.value("GraphicsTreatmentEx"), QVariant(back));
    }

    // The settings with a 1200dpi suffix count only in a 1200 dpi printer mode, so at 600 dpi the
    // value must not reach the plain key.
    QVariantMap contone{{"PrinterMode", "Contone600dpi"}, {"IQImageSettingToText1200dpi", "On"}};
    C::convertToCanonicalPrinterMode(contone);
    EXPECT_FALSE(contone.contains("IQImageSettingToText"));
    QVariantMap halftone{{"PrinterMode", "Halftone1200dpi"},
                         {"IQImageSettingToText1200dpi", "On"},
                         {"IQImageSettingToText", "Off"},
                         {"IndividualGraphicsScreen1200dpi", "Screen2"}};
    // At 1200 dpi the suffixed value replaces an existing plain one, here "Off" by "On", and
    // creates the plain key where it was absent.
    C::convertToCanonicalPrinterMode(halftone);
    EXPECT_EQ(halftone.value("IQImageSettingToText"), QVariant("On"));
    EXPECT_EQ(halftone.value("IndividualGraphicsScreen"), QVariant("Screen2"));
}

// Runs the steps together, since some depend on others: the crease can be measured from the far
// edge only once it and the paper length are in the same unit.
TEST(OptionSpecial, CanonicalFormOfAWholeDictionary)
{
    QVariantMap d{{"OVInputSlot", "TrayStock"},
                  {"SeparatorsTray", "Tray2"},
                  {"CoverPageTray", ""},
                  {"AuthJobUserIdType", "Login"},
                  {"AuthJobUserId", "someone"},
                  {"ChgPrintPaperSizeLength", "297"},
                  {"ChgPrintPaperSizeWidth", "210"},
                  {"CreaseNum", "1"},
                  {"CreasePosition1", "100"},
                  {"TrimmerCutSize", "25.4"},
                  {"PrintPositionFrontWidth", "1"},
                  {"PrintPositionBackLengthMag", "105.5"},
                  {"MinimumLineWidthValue", "0.25"},
                  {"Punch_PunchHoles", "LeftHoles2"}};
    // The flag also converts the custom sizes, print positions and magnifications. ASSERT stops
    // here because the checks below mean nothing after a failed conversion.
    ASSERT_TRUE(C::convertToCanonicalPpdKeyword(d, true));
    // TrayStock selects the stock by name and an ordinary tray by property, while an empty tray
    // gets no stock type at all.
    EXPECT_EQ(d.value("StockType"), QVariant("Name"));
    EXPECT_EQ(d.value("SeparatorsStockType"), QVariant("Property"));
    EXPECT_FALSE(d.contains("CoverPageStockType"));
    // Looks the account up directly instead of through platform::loginName, so the expected name
    // does not come from the project's own helper. The typed "someone" must lose against the kind
    // Login.
    const struct passwd *pw = getpwuid(geteuid());
    EXPECT_EQ(d.value("AuthJobUserId"), QVariant(QString::fromLocal8Bit(pw->pw_name)));
    EXPECT_FALSE(d.contains("AuthJobUserIdType"));
    EXPECT_EQ(d.value("ChgPrintPaperSizeLength"), QVariant("168378"));
    // Crease measured from the other edge, in 1/14400 inch: 168378 - 56693.
    EXPECT_EQ(d.value("CreasePosition1"), QVariant("111685"));
    EXPECT_EQ(d.value("TrimmerCutSize"), QVariant("14400"));
    EXPECT_EQ(d.value("PrintPositionFrontWidth"), QVariant("567"));
    EXPECT_EQ(d.value("PrintPositionBackLengthMag"), QVariant("55"));
    EXPECT_EQ(d.value("MinimumLineWidthValue"), QVariant("250"));
    EXPECT_EQ(d.value("Punch"), QVariant("Left"));
    // ColorMode is not among the inputs, so the conversion itself supplied this value.
    EXPECT_EQ(d.value("ColorMode"), QVariant("Gray"));

    // Continues with the same map. The crease is mirrored a second time, 168378 - 111685 = 56693,
    // which is 100.00 mm again; lengths return with two decimals, not in the form they were typed.
    ASSERT_TRUE(C::convertToInternalPpdKeyword(d));
    EXPECT_EQ(d.value("ChgPrintPaperSizeLength"), QVariant("297.00"));
    EXPECT_EQ(d.value("CreasePosition1"), QVariant("100.00"));
    EXPECT_EQ(d.value("PrintPositionBackLengthMag"), QVariant("105.5"));
    EXPECT_EQ(d.value("MinimumLineWidthValue"), QVariant("0.250"));
    EXPECT_EQ(d.value("Punch_PunchHoles"), QVariant("LeftHoles2"));

    // Without the flag the custom sizes, print position and magnifications stay as entered.
    QVariantMap raw{{"ChgPrintPaperSizeLength", "297"},
                    {"PrintPositionFrontWidthMag", "105"},
                    {"TrimmerCutSize", "25.4"},
                    {"AuthJobUserIdType", "Input"},
                    {"AuthJobUserId", "me"}};
    C::convertToCanonicalPpdKeyword(raw, false);
    EXPECT_EQ(raw.value("ChgPrintPaperSizeLength"), QVariant("297"));
    EXPECT_EQ(raw.value("PrintPositionFrontWidthMag"), QVariant("105"));
    // The trimmer cut size does not depend on the flag and is converted either way.
    EXPECT_EQ(raw.value("TrimmerCutSize"), QVariant("14400"));
    EXPECT_EQ(raw.value("AuthJobUserId"), QVariant("me"));
}

TEST(OptionSpecial, UserIdKindComesBackWithTheUserId)
{
    const QString login = platform::loginName();
    // An empty login name would equal the empty typed ID below, and the two kinds could no longer
    // be told apart.
    ASSERT_FALSE(login.isEmpty());
    struct Case
    {
        const char *what;
        QVariantMap internal;
        QString userId; // sent to the server
    };
    const Case trips[] = {
        {"login, stale typed text", {{"AuthJobUserIdType", "Login"}, {"AuthJobUserId", "someone"}}, login},
        {"typed", {{"AuthJobUserIdType", "Input"}, {"AuthJobUserId", "operator7"}}, "operator7"},
        {"typed, empty", {{"AuthJobUserIdType", "Input"}, {"AuthJobUserId", ""}}, ""},
    };
    for (const Case &c : trips) {
        SCOPED_TRACE(c.what);
        QVariantMap d = c.internal;
        ASSERT_TRUE(C::convertToCanonicalPpdKeyword(d, true));
        EXPECT_EQ(d.value("AuthJobUserId"), QVariant(c.userId));
        EXPECT_FALSE(d.contains("AuthJobUserIdType")) << "the kind never reaches the server";
        // The kind was removed above, so it has to be worked out from the ID alone: equal to the
        // login name means Login, anything else, including an empty ID, means Input.
        ASSERT_TRUE(C::convertToInternalPpdKeyword(d));
        EXPECT_EQ(d.value("AuthJobUserIdType"), c.internal.value("AuthJobUserIdType"));
        EXPECT_EQ(d.value("AuthJobUserId"), QVariant(c.userId));
    }

    // Saved canonical settings: a kind they carry is kept, one they lack follows the ID.
    const std::pair<QVariantMap, QVariant> saved[] = {
        {{{"AuthJobUserIdType", "Input"}, {"AuthJobUserId", login}}, QStringLiteral("Input")},
        {{{"AuthJobUserIdType", "Login"}, {"AuthJobUserId", "operator7"}}, QStringLiteral("Login")},
        {{{"Copies", "2"}}, QVariant()}, // no user ID, no kind: the control keeps its default
    };
    // The first two rows carry a kind that contradicts their ID, which shows that a stored kind
    // wins over the comparison with the login name.
    for (const auto &[canonical, kind] : saved) {
        QVariantMap d = canonical;
        ASSERT_TRUE(C::convertToInternalPpdKeyword(d));
        // For a missing key value() returns an invalid QVariant, which is what the last row
        // expects.
        EXPECT_EQ(d.value("AuthJobUserIdType"), kind) << canonical.value("AuthJobUserId").toString().toStdString();
    }
}

} // namespace
