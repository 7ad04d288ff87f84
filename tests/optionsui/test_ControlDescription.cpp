// The control-description reader: every key's default and rule, the pane's texts
// through its "UI" strings table, the date values and where the descriptions are found.

#include "Lobpress/options/ControlDescription.h"
#include "platform/Bundle.h"
#include "platform/SystemLog.h"
#include "TestEnvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The macro has to expand to a plain string literal, because QStringLiteral builds its data at
// compile time and takes no runtime value.
const QString kData = QStringLiteral(LOBPRESS_TEST_DATA_DIR);

QString galleryPath()
{
    return kData + QStringLiteral("/Gallery.plugin");
}

// Wraps one key and value in a description, so what a test reads can depend on that key alone;
// every other key is absent and answers with its default.
ControlDescription one(const QString &key, const QVariant &value)
{
    return ControlDescription(QVariantMap{{key, value}});
}

// Strings are judged by their first character only: "9 lives" is true through its 9, "0" is false,
// and " YES" is false because a leading space is not skipped. Real booleans and numbers go by
// their own value, so 2 is true.
TEST(ControlDescription, BooleanRuleReadsPlistBooleansNumbersAndLeadingLetters)
{
    struct Case
    {
        QVariant value;
        bool expected;
    };
    const Case cases[] = {
        {true, true},
        {false, false},
        {QStringLiteral("YES"), true},
        {QStringLiteral("yes"), true},
        {QStringLiteral("True"), true},
        {QStringLiteral("t"), true},
        {QStringLiteral("1"), true},
        {QStringLiteral("9 lives"), true},
        {QStringLiteral("0"), false},
        {QStringLiteral("NO"), false},
        {QStringLiteral("false"), false},
        {QStringLiteral(""), false},
        {QStringLiteral(" YES"), false},
        {2, true},
        {0, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(one(QStringLiteral("isHidden"), c.value).flag(QStringLiteral("isHidden")), c.expected)
            << c.value.toString().toStdString();
    // An absent key answers false, the same as an empty string.
    EXPECT_FALSE(ControlDescription().flag(QStringLiteral("isHidden")));
}

// A limit counts only when it is above zero. Otherwise the digit limit falls back to 256, while
// the byte limit has no default and comes back as nullopt, so callers must handle "no byte limit"
// separately.
TEST(ControlDescription, FieldLimitsTreatZeroOrLessAsAbsent)
{
    struct Case
    {
        QVariant digits;
        int expectedDigits;
        QVariant bytes;
        std::optional<int> expectedBytes;
    };
    // Limits may be strings or numbers: "12" and 8 both work, and "0", "-3" and -1 all count as no
    // limit given.
    const Case cases[] = {
        {QVariant(), 256, QVariant(), std::nullopt},
        {QStringLiteral("0"), 256, QStringLiteral("0"), std::nullopt},
        {QStringLiteral("-3"), 256, -1, std::nullopt},
        {QStringLiteral("12"), 12, QStringLiteral("40"), 40},
        {8, 8, 20, 20},
    };
    for (const Case &c : cases) {
        QVariantMap dict;
        // An invalid QVariant stands for a missing key. The key is left out of the map rather than
        // stored with a null value, so the first row really tests absence.
        if (c.digits.isValid())
            dict.insert(QStringLiteral("max_digit"), c.digits);
        if (c.bytes.isValid())
            dict.insert(QStringLiteral("max_byte"), c.bytes);
        const ControlDescription d(dict);
        EXPECT_EQ(d.maxDigit(), c.expectedDigits) << c.digits.toString().toStdString();
        EXPECT_EQ(d.maxByte(), c.expectedBytes) << c.bytes.toString().toStdString();
    }
}

// A value outside the int range gives the caller's fallback, here 7, and writes one log line; both
// ends of the range are still accepted. The exception is a string too long for 64 bits, which
// gives 0 instead of the fallback but is logged as well.
TEST(ControlDescription, NumbersBeyondTheirRangeAreRefusedWithALogLine)
{
    struct Case
    {
        QString key;
        QVariant value;
        int expected;
        bool refused;
    };
    const Case cases[] = {
        {QStringLiteral("max"), QStringLiteral("2147483647"), 2147483647, false},
        {QStringLiteral("min"), QStringLiteral("-2147483648"), -2147483647 - 1, false},
        {QStringLiteral("max"), QStringLiteral("2147483648"), 7, true},
        {QStringLiteral("max"), qlonglong(-2147483649LL), 7, true},
        {QStringLiteral("max"), 1e12, 7, true},
        {QStringLiteral("max"), QStringLiteral("99999999999999999999"), 0, true}, // beyond 64 bits: read as 0
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        // A new capture for each case, so the line count below belongs to this case alone and not
        // to earlier refusals.
        platform::log::Capture log;
        EXPECT_EQ(one(c.key, c.value).integer(c.key, 7), c.expected);
        EXPECT_EQ(log.lines().size(), c.refused ? 1 : 0);
    }

    // One capture spans the three calls that follow: the accepted 2 logs nothing and the two
    // refusals log one line each, which makes the expected total of 2.
    platform::log::Capture log;
    EXPECT_EQ(one(QStringLiteral("blank_line_count"), 2).blankLineCount(), 2);
    // The blank line count has a narrower range than integer(): 2147483647 is accepted for "max"
    // above but refused here, and the answer is then 0.
    EXPECT_EQ(one(QStringLiteral("blank_line_count"), 2147483647).blankLineCount(), 0);
    EXPECT_EQ(one(QStringLiteral("blank_line_count"), QStringLiteral("-2147483648")).blankLineCount(), 0);
    EXPECT_EQ(log.lines().size(), 2);
    // The message must carry both the key and the refused value, so that a bad description can be
    // found from the log.
    EXPECT_TRUE(log.containsPart(QStringLiteral("blank_line_count \"2147483647\" out of range, refused")));
}

// Only the exact upper-case names select a special unit. "email" therefore ends up as free text,
// the same answer as for "TEXT" or for no type at all, and nothing signals the misspelling.
TEST(ControlDescription, TextTypeChoosesTheFieldUnitCaseSensitively)
{
    struct Case
    {
        QVariant type;
        unsigned unit;
    };
    const Case cases[] = {
        {QStringLiteral("EMAIL"), kUnitEmail},           {QStringLiteral("email"), kUnitFreeText},
        {QStringLiteral("NUMOFPAGE"), kUnitPageNumbers}, {QStringLiteral("ASCII"), kUnitAscii},
        {QStringLiteral("TEXT"), kUnitFreeText},         {QVariant(), kUnitFreeText},
    };
    for (const Case &c : cases) {
        const ControlDescription d = c.type.isValid() ? one(QStringLiteral("text_type"), c.type) : ControlDescription();
        EXPECT_EQ(d.textUnit(), c.unit) << c.type.toString().toStdString();
    }
}

// The head text is looked at first: when it is null or empty the column takes no room, even with a
// width of 60 given. Only with a head text does the width count, and an empty width string is
// treated like a missing one and gives 36.
TEST(ControlDescription, HeadColumnIs36WideUnlessAWidthIsGiven)
{
    struct Case
    {
        QVariant width;
        QString head;
        int expected;
    };
    const Case cases[] = {
        {QVariant(), QStringLiteral("PIN"), 36},           {QStringLiteral(""), QStringLiteral("PIN"), 36},
        {QStringLiteral("60"), QStringLiteral("PIN"), 60}, {QStringLiteral("60"), QString(), 0},
        {QStringLiteral("60"), QStringLiteral(""), 0},
    };
    for (const Case &c : cases) {
        const ControlDescription d = c.width.isValid() ? one(QStringLiteral("head_text_width"), c.width)
                                                       : ControlDescription();
        EXPECT_EQ(d.headWidth(c.head), c.expected) << c.width.toString().toStdString();
    }
}

// Kind and text rule are decided separately. "TextField_other" has no kind of its own and is
// Unknown, yet it still counts as a text type by its prefix. Names are case-sensitive, so
// "checkbox" is Unknown, which differs from None, the answer when the key is missing.
TEST(ControlDescription, ControlTypesAndTheTextPrefixRule)
{
    struct Case
    {
        QVariant type;
        ControlKind kind;
        bool text;
    };
    const Case cases[] = {
        {QVariant(), ControlKind::None, false},
        {QStringLiteral("CheckBox"), ControlKind::CheckBox, false},
        {QStringLiteral("TextField_number"), ControlKind::TextFieldNumber, true},
        {QStringLiteral("TextField_text"), ControlKind::TextFieldText, true},
        {QStringLiteral("SecureTextField_text"), ControlKind::SecureTextFieldText, true},
        {QStringLiteral("TextField_other"), ControlKind::Unknown, true},
        {QStringLiteral("Slider"), ControlKind::Slider, false},
        {QStringLiteral("RadioButton"), ControlKind::RadioButton, false},
        {QStringLiteral("HRadioButton"), ControlKind::HRadioButton, false},
        {QStringLiteral("PopupButton"), ControlKind::PopupButton, false},
        {QStringLiteral("DatePicker"), ControlKind::DatePicker, false},
        {QStringLiteral("checkbox"), ControlKind::Unknown, false},
    };
    for (const Case &c : cases) {
        const ControlDescription d = c.type.isValid() ? one(QStringLiteral("control_type"), c.type)
                                                      : ControlDescription();
        EXPECT_EQ(d.kind(), c.kind) << c.type.toString().toStdString();
        EXPECT_EQ(d.isTextType(), c.text) << c.type.toString().toStdString();
    }
}

// The title key is looked up as "text_" plus the pane name, then as plain "text". "Media" finds
// text_Media; "Layout" has no entry of its own and gets IDS_SIZE, as an empty pane name does.
TEST(ControlDescription, PaneTitleFallsBackToTextAndInitialValueToDefault)
{
    const ControlDescription d(QVariantMap{{QStringLiteral("text"), QStringLiteral("IDS_SIZE")},
                                           {QStringLiteral("text_Media"), QStringLiteral("IDS_MEDIA_SIZE")},
                                           {QStringLiteral("default"), QStringLiteral("A4")}});
    EXPECT_EQ(d.titleKey(QStringLiteral("Media")), QStringLiteral("IDS_MEDIA_SIZE"));
    EXPECT_EQ(d.titleKey(QString()), QStringLiteral("IDS_SIZE"));
    EXPECT_EQ(d.titleKey(QStringLiteral("Layout")), QStringLiteral("IDS_SIZE"));
    EXPECT_EQ(d.initialValue(), QStringLiteral("A4"));
    // A defchoice that is present but empty still wins over "default". The choice rests on the key
    // being there, not on its having content, so the result must not be A4.
    ControlDescription withChoice(QVariantMap{{QStringLiteral("defchoice"), QStringLiteral("")},
                                              {QStringLiteral("default"), QStringLiteral("A4")}});
    EXPECT_EQ(withChoice.initialValue(), QStringLiteral(""));
    EXPECT_TRUE(ControlDescription().initialValue().isNull());
    // An empty "default" is reported as null, so callers see no difference between an empty
    // default and a missing one.
    EXPECT_TRUE(one(QStringLiteral("default"), QStringLiteral("")).defaultValue().isNull());
}

TEST(ControlDescription, DateValues)
{
    // A fixed moment is handed in as the current time, so the relative values can be compared to
    // the millisecond.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    struct Case
    {
        QVariant value;
        qint64 expectedMs;
    };
    // Text after "now" is an offset in seconds and may be negative: "now3600" adds 3,600,000 ms.
    // An offset that is not a number counts as zero, so "nowadays" equals "now". Without the "now"
    // prefix a string is seconds since 1970 and keeps its fraction, "1.5" giving 1500 ms. A real
    // date passes through unchanged.
    const Case cases[] = {
        {QStringLiteral("now"), now.toMSecsSinceEpoch()},
        {QStringLiteral("now3600"), now.toMSecsSinceEpoch() + 3'600'000},
        {QStringLiteral("now-86400"), now.toMSecsSinceEpoch() - 86'400'000},
        {QStringLiteral("nowadays"), now.toMSecsSinceEpoch()},
        {QStringLiteral("0"), 0},
        {QStringLiteral("1.5"), 1500},
        {QDateTime::fromSecsSinceEpoch(42, Qt::UTC), 42'000},
    };
    for (const Case &c : cases)
        EXPECT_EQ(descriptionDate(c.value, now).toMSecsSinceEpoch(), c.expectedMs) << c.value.toString().toStdString();
    // Writing a date back cuts it to whole seconds instead of rounding: 1999 ms becomes "1", so a
    // fraction is lost on a round trip.
    EXPECT_EQ(descriptionDateText(QDateTime::fromMSecsSinceEpoch(1'999, Qt::UTC)), QStringLiteral("1"));
    EXPECT_EQ(descriptionDate(QStringLiteral("0")), QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC));
}

TEST(ControlDescription, TextsComeFromThePanesUiTableAndMissingKeysShowThemselves)
{
    // Pins the language for this scope; "Copies" is the English text, and the check would
    // otherwise depend on the machine's settings.
    testenv::ScopedEnv language("LOBPRESS_LANGUAGE", "en");
    const platform::Bundle pane(galleryPath());
    EXPECT_EQ(localizedControlText(&pane, QStringLiteral("IDS_COPIES")), QStringLiteral("Copies"));
    // Neither an unknown key nor a null pane is an error: the key itself is shown.
    EXPECT_EQ(localizedControlText(&pane, QStringLiteral("IDS_UNKNOWN")), QStringLiteral("IDS_UNKNOWN"));
    EXPECT_EQ(localizedControlText(nullptr, QStringLiteral("IDS_COPIES")), QStringLiteral("IDS_COPIES"));
}

// When a pane sits inside an application that names a descriptions file, that file is read in
// place of the pane's own. A pane outside any application yields an empty path, and the reader
// then turns to the pane's own file.
TEST(ControlDescription, HostApplicationDescriptionsComeBeforeThePanesOwn)
{
    const QString host = kData + QStringLiteral("/Host.app");
    const platform::Bundle inHost(host + QStringLiteral("/Contents/PlugIns/Pane.plugin"));
    // Both sides are cleaned so that only the location is compared, not how the path is spelled.
    EXPECT_EQ(QDir::cleanPath(controlDescriptionPathForPane(inHost.bundlePath())),
              QDir::cleanPath(host + QStringLiteral("/Contents/Resources/HostControls.plist")));
    EXPECT_TRUE(readControlDescriptions(&inHost).contains(QStringLiteral("FromHost")));

    const platform::Bundle standalone(galleryPath());
    EXPECT_TRUE(controlDescriptionPathForPane(standalone.bundlePath()).isEmpty());
    EXPECT_TRUE(readControlDescriptions(&standalone).contains(QStringLiteral("Collate")));
    // With no pane the result is an empty map, not a failure.
    EXPECT_TRUE(readControlDescriptions(nullptr).isEmpty());
}

// The name under OVPOD must stay a plain file name within the host's Resources directory. Names
// that would step out of it, or that are only dots, give an empty path, as if the host had named
// nothing.
TEST(ControlDescription, HostNamingAPathOutsideItsResourcesIsRefused)
{
    const QString root = testenv::freshDirectory(QStringLiteral("escape"));
    QDir(root).mkpath(QStringLiteral("Evil.app/Contents/Resources"));
    QDir(root).mkpath(QStringLiteral("Evil.app/Contents/PlugIns/P.plugin/Contents"));
    // "../secret" taken from Resources leads exactly to this file. It exists and is a valid plist,
    // so an empty answer for that name cannot be explained by a missing or unreadable target.
    QFile secret(root + QStringLiteral("/Evil.app/Contents/secret.plist"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("<plist version=\"1.0\"><dict/></plist>");
    secret.close();
    for (const char *name : {"../secret", ".", ".."}) {
        QFile info(root + QStringLiteral("/Evil.app/Contents/Info.plist"));
        // Truncation makes each pass replace the Info.plist of the one before, so only the current
        // name is in effect.
        ASSERT_TRUE(info.open(QIODevice::WriteOnly | QIODevice::Truncate));
        info.write(QByteArray("<plist version=\"1.0\"><dict><key>OVPOD</key><string>") + name
                   + "</string></dict></plist>");
        info.close();
        EXPECT_TRUE(
            controlDescriptionPathForPane(root + QStringLiteral("/Evil.app/Contents/PlugIns/P.plugin")).isEmpty())
            << name;
    }
}

// The descriptions are read again by every control with child controls; each read
// answers the pane's own file as it is now, and the host's when it names one.
TEST(ControlDescription, EachReadAnswersThePanesOwnFileAsItIsNow)
{
    const QString root = testenv::freshDirectory(QStringLiteral("reread"));
    // One key per file, names of one length: the files differ in content only.
    const auto descriptions = [](const char *key) {
        // Since the files come out equally long, a reader that noticed changes by file size alone
        // would return stale keys and fail here.
        return QByteArray("<plist version=\"1.0\"><dict><key>") + key + "</key><dict/></dict></plist>";
    };
    const QString host = root + QStringLiteral("/Host.app");
    const QString paneA = host + QStringLiteral("/Contents/PlugIns/A.plugin");
    const QString paneB = host + QStringLiteral("/Contents/PlugIns/B.plugin");
    const QString hostInfo = host + QStringLiteral("/Contents/Info.plist");
    const QString ownOfA = paneA + QStringLiteral("/Contents/Resources/UI.plist");
    const QString shared = host + QStringLiteral("/Contents/Resources/Shared.plist");
    const QByteArray namesNone = "<plist version=\"1.0\"><dict/></plist>";
    ASSERT_TRUE(testenv::writeFile(hostInfo, namesNone));
    ASSERT_TRUE(testenv::writeFile(ownOfA, descriptions("PaneA")));
    ASSERT_TRUE(testenv::writeFile(paneB + QStringLiteral("/Contents/Resources/UI.plist"), descriptions("PaneB")));
    // The same two bundle objects serve every step, so changes to the host's Info.plist must be
    // seen without building a new bundle.
    const platform::Bundle a(paneA), b(paneB);

    // "Shared" names the file without its extension; it leads to Contents/Resources/Shared.plist
    // in the host.
    const QByteArray namesShared =
        "<plist version=\"1.0\"><dict><key>OVPOD</key><string>Shared</string></dict></plist>";
    struct Step
    {
        const char *what;
        QList<std::pair<QString, QByteArray>> writes; // the change before the reads
        // The single key expected from each pane after the writes; a null keyOfA means that A's
        // map must be empty.
        const char *keyOfA, *keyOfB;
    };
    // Steps build on each other, so their order matters. A's file is rewritten to PaneC in the
    // third step, is hidden while the host names Shared, and shows up as PaneC, not PaneA, once
    // the host names none. At the end a broken file gives A an empty map instead of its last good
    // content, and B is not affected.
    const Step steps[] = {
        {"each pane its own file", {}, "PaneA", "PaneB"},
        {"read again", {}, "PaneA", "PaneB"},
        {"A's file rewritten in place", {{ownOfA, descriptions("PaneC")}}, "PaneC", "PaneB"},
        {"the host names its own file", {{shared, descriptions("Hosts")}, {hostInfo, namesShared}}, "Hosts", "Hosts"},
        {"the host's file rewritten", {{shared, descriptions("Other")}}, "Other", "Other"},
        {"the host names none again", {{hostInfo, namesNone}}, "PaneC", "PaneB"},
        {"A's file broken", {{ownOfA, "<plist><dict>"}}, nullptr, "PaneB"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        for (const auto &[path, bytes] : step.writes)
            ASSERT_TRUE(testenv::writeFile(path, bytes));
        // Both panes are read after each change, which shows that one pane's result never leaks
        // into the other's.
        const QVariantMap ofA = readControlDescriptions(&a), ofB = readControlDescriptions(&b);
        EXPECT_EQ(ofA.keys(), step.keyOfA ? QStringList{QLatin1String(step.keyOfA)} : QStringList());
        EXPECT_EQ(ofB.keys(), QStringList{QLatin1String(step.keyOfB)});
    }
}

// The answer is "checkbox" only with two choices and a defchoice spelled exactly "True" or
// "False". Lower-case "true", a third choice or an empty choice list each lead to "unknown".
TEST(ControlDescription, MainKeywordTypeIsCheckboxOnlyForTwoChoicesAndABooleanDefchoice)
{
    const QVariantList two{QVariantMap{{QStringLiteral("choice"), QStringLiteral("True")}},
                           QVariantMap{{QStringLiteral("choice"), QStringLiteral("False")}}};
    const QVariantList three = two + QVariantList{QVariantMap{{QStringLiteral("choice"), QStringLiteral("Auto")}}};
    struct Case
    {
        QString defchoice;
        QVariantList choices;
        const char *expected;
    };
    const Case cases[] = {
        {QStringLiteral("True"), two, "checkbox"}, {QStringLiteral("False"), two, "checkbox"},
        {QStringLiteral("true"), two, "unknown"},  {QStringLiteral("True"), three, "unknown"},
        {QStringLiteral("True"), {}, "unknown"},
    };
    for (const Case &c : cases) {
        const QVariantMap all{{QStringLiteral("C"), QVariantMap{{QStringLiteral("defchoice"), c.defchoice},
                                                                {QStringLiteral("choices"), c.choices}}}};
        EXPECT_EQ(getMainKeywordType(all, QStringLiteral("C")), QLatin1String(c.expected)) << c.defchoice.toStdString();
    }
    // A keyword without a description is "unknown" too, so callers need not check for it
    // beforehand.
    EXPECT_EQ(getMainKeywordType({}, QStringLiteral("Missing")), QStringLiteral("unknown"));
}

} // namespace
