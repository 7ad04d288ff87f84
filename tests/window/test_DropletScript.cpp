// The droplet's script text, byte for byte: CR line ends and TABs, the quoted values
// and their escaping (the application path too), the option values' property list
// with its own LF line ends, the switch terms and how they are joined, and the
// shorter handler of droplets that are not bundles.
//
// The application's path is written in its classic form, which starts with the
// name of the volume the test folder is on; the expected texts hold "@A@" for the
// classic form of the test folder.

#include "Common/TextUtilities.h"
#include "Lobpress/window/DropletScript.h"
#include "TestEnvironment.h"
#include "platform/SystemLog.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace lobpress::window;

namespace {

// The property list of an empty dictionary, as the script carries it for a
// droplet that uses the server's settings.
const QString kEmptyOptions = QStringLiteral("<?xml version=\\\"1.0\\\" encoding=\\\"UTF-8\\\"?>\n"
                                             "<!DOCTYPE plist PUBLIC \\\"-//Apple//DTD PLIST 1.0//EN\\\" "
                                             "\\\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\\\">\n"
                                             "<plist version=\\\"1.0\\\">\n"
                                             "\t<dict/>\n"
                                             "</plist>\n");

// Copies 2 and a job name with a quote, in the server tag form through the
// bundle's convert table.
const QVariantMap kCanonicalOptions{{QStringLiteral("Copies"), QStringLiteral("2")},
                                    {QStringLiteral("OVSpecificJobName"), QStringLiteral("Input")},
                                    {QStringLiteral("JobName"), QStringLiteral("Q3 \"final\"")}};
const QString kTagOptions = QStringLiteral("<?xml version=\\\"1.0\\\" encoding=\\\"UTF-8\\\"?>\n"
                                           "<!DOCTYPE plist PUBLIC \\\"-//Apple//DTD PLIST 1.0//EN\\\" "
                                           "\\\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\\\">\n"
                                           "<plist version=\\\"1.0\\\">\n"
                                           "\t<dict>\n"
                                           "\t\t<key>JJN</key>\n"
                                           "\t\t<string>Q3 &quot;final&quot;</string>\n"
                                           "\t\t<key>PR_COPIES</key>\n"
                                           "\t\t<string>2</string>\n"
                                           "\t</dict>\n"
                                           "</plist>\n");

const QString kDestination = QStringLiteral("127.0.0.1:8631\thttp\tLobpressPrinter\t0\t0\tLocal print server");

// The handler of a bundle droplet with "@P@" for the profile, "@O@" for the
// options and "@S@" for the switch terms.
const QString kBundleScript = QStringLiteral(
    "on open (theList)\r"
    "\r"
    "\tset theProfile to \"@P@\"\r"
    "\tset thePrinter to \"127.0.0.1:8631\thttp\tLobpressPrinter\t0\t0\tLocal print server\"\r"
    "\tset theTabIndex to 0\r"
    "\tset theOption to \"\"\r"
    "\tset theOption to theOption & \"@O@\"\r"
    "\tignoring application responses\r"
    "\tset thisItemList to {}\r"
    "\trepeat with thisObj in theList\r"
    "\t\tset end of thisItemList to thisObj as alias\r"
    "\tend repeat\r"
    "\ttell application \"@A@Lobpress.app:\"\r"
    "\t\tactivate\r"
    "\t\tdrop files every item of thisItemList option theOption printer thePrinter profile theProfile "
    "currentTab theTabIndex@S@\r"
    "\tend tell\r"
    "\tend ignoring\r"
    "\r"
    "end open\r");

struct ScriptCase
{
    const char *name;
    QString profile;
    bool useServerSettings; ///< no option values, the empty dictionary
    DropletSwitches switches;
    QString expectedProfile; ///< as written between the quotes
    QString expectedTerms;
};

void PrintTo(const ScriptCase &c, std::ostream *os)
{
    *os << c.name;
}

class DropletScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = testenv::freshDirectory(QStringLiteral("droplet-script"));
        application = folder + QStringLiteral("/Lobpress.app");
        ASSERT_TRUE(QDir().mkpath(application + QStringLiteral("/Contents")));
        classicFolder = toClassicPath(folder);
        ASSERT_TRUE(classicFolder.endsWith(u':'));
    }

    DropletScriptInput input(const QString &profile, const DropletSwitches &switches, bool useServer) const
    {
        DropletScriptInput in;
        in.profileTitle = profile;
        in.destinationText = kDestination;
        if (!useServer)
            in.printOption = kCanonicalOptions;
        in.switches = switches;
        in.applicationPath = application;
        return in;
    }

    /// The classic form of the folder is escaped like every quoted value.
    QString withFolder(QString text) const { return text.replace(QStringLiteral("@A@"), escape(classicFolder)); }

    QString folder;
    QString application;
    QString classicFolder;
};

class DropletScriptCases : public DropletScriptTest, public ::testing::WithParamInterface<ScriptCase>
{};

DropletSwitches switchesOf(bool server, bool file, bool all, bool direct, bool pass)
{
    return DropletSwitches{server, file, all, direct, pass};
}

} // namespace

TEST_P(DropletScriptCases, TextIsExactToTheByte)
{
    const ScriptCase &c = GetParam();
    const std::optional<QString> script = dropletScript(input(c.profile, c.switches, c.useServerSettings));
    ASSERT_TRUE(script.has_value());
    QString expected = kBundleScript;
    expected.replace(QStringLiteral("@P@"), c.expectedProfile)
        .replace(QStringLiteral("@O@"), c.useServerSettings ? kEmptyOptions : kTagOptions)
        .replace(QStringLiteral("@S@"), c.expectedTerms);
    EXPECT_EQ(script->toStdString(), withFolder(expected).toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Droplet, DropletScriptCases,
    ::testing::Values(
        ScriptCase{"NoSwitches", QStringLiteral("Proof"), false, {}, QStringLiteral("Proof"), QString()},
        ScriptCase{"QuoteInProfileGetsABackslash",
                   QStringLiteral("Proof \"A\""),
                   false,
                   {},
                   QStringLiteral("Proof \\\"A\\\""),
                   QString()},
        ScriptCase{"YenSignAndBackslashEachBecomeTwoBackslashes",
                   QStringLiteral("Cyan\u00A5Magenta\\K"),
                   false,
                   {},
                   QStringLiteral("Cyan\\\\Magenta\\\\K"),
                   QString()},
        ScriptCase{"DirectAlone", QStringLiteral("Proof"), false, switchesOf(false, false, false, true, false),
                   QStringLiteral("Proof"), QStringLiteral(" with direct")},
        ScriptCase{"TwoTermsJoinedWithAnd", QStringLiteral("Proof"), false, switchesOf(false, true, false, true, false),
                   QStringLiteral("Proof"), QStringLiteral(" with writeToFile and direct")},
        ScriptCase{"ThreeTerms", QStringLiteral("Proof"), false, switchesOf(false, true, true, true, false),
                   QStringLiteral("Proof"), QStringLiteral(" with writeToFile , applyToAllFiles and direct")},
        ScriptCase{
            "AllFiveInTheirOrder", QStringLiteral("Proof"), true, switchesOf(true, true, true, true, true),
            QStringLiteral("Proof"),
            QStringLiteral(" with useServerSettings , writeToFile , applyToAllFiles , direct and passPrintOrderDlg")},
        // The skip-order box counts by its state, also while it is disabled.
        ScriptCase{"SkipOrderOnWithoutDirect", QStringLiteral("Proof"), false,
                   switchesOf(false, false, false, false, true), QStringLiteral("Proof"),
                   QStringLiteral(" with passPrintOrderDlg")},
        ScriptCase{"ServerSettingsCarryAnEmptyDictionary", QString(), true,
                   switchesOf(true, false, false, false, false), QString(), QStringLiteral(" with useServerSettings")}),
    [](const ::testing::TestParamInfo<ScriptCase> &param) { return std::string(param.param.name); });

TEST_F(DropletScriptTest, DropletThatIsNotABundleHasFifteenLinesAndNamesTheListAsItArrived)
{
    DropletScriptInput in = input(QStringLiteral("Proof"), switchesOf(false, false, false, true, false), true);
    in.bundleDroplet = false;
    const std::optional<QString> script = dropletScript(in);
    ASSERT_TRUE(script.has_value());
    const QString expected = QStringLiteral(
        "on open (theList)\r"
        "\r"
        "\tset theProfile to \"Proof\"\r"
        "\tset thePrinter to \"127.0.0.1:8631\thttp\tLobpressPrinter\t0\t0\tLocal print server\"\r"
        "\tset theTabIndex to 0\r"
        "\tset theOption to \"\"\r"
        "\tset theOption to theOption & \"@O@\"\r"
        "\tignoring application responses\r"
        "\ttell application \"@A@Lobpress.app:\"\r"
        "\t\tactivate\r"
        "\t\tdrop files every item of theList option theOption printer thePrinter profile theProfile "
        "currentTab theTabIndex with direct\r"
        "\tend tell\r"
        "\tend ignoring\r"
        "\r"
        "end open\r");
    EXPECT_EQ(script->toStdString(),
              withFolder(QString(expected).replace(QStringLiteral("@O@"), kEmptyOptions)).toStdString());
    EXPECT_EQ(script->count(u'\r'), 15);
}

TEST_F(DropletScriptTest, LineEndsAreCrAndOnlyTheOptionsHoldLf)
{
    const std::optional<QString> script = dropletScript(input(QStringLiteral("Proof"), {}, false));
    ASSERT_TRUE(script.has_value());
    EXPECT_EQ(script->count(u'\r'), 19);
    EXPECT_TRUE(script->endsWith(QStringLiteral("end open\r")));
    const qsizetype optionsStart = script->indexOf(QStringLiteral("theOption & \""));
    const qsizetype optionsEnd = script->indexOf(QStringLiteral("\"\r\tignoring"));
    ASSERT_GT(optionsStart, 0);
    ASSERT_GT(optionsEnd, optionsStart);
    EXPECT_EQ(script->left(optionsStart).count(u'\n'), 0);
    EXPECT_EQ(script->mid(optionsEnd).count(u'\n'), 0);
    EXPECT_EQ(script->mid(optionsStart, optionsEnd - optionsStart).count(u'\n'), kTagOptions.count(u'\n'));
}

// A folder name with a double quote or a backslash would end the application's
// string early or start an escape: the path is escaped like every other value.
TEST_F(DropletScriptTest, ApplicationPathIsEscaped)
{
    const QString quotedFolder = folder + QStringLiteral("/Tools \"new\" \\ beta");
    const QString app = quotedFolder + QStringLiteral("/Lobpress.app");
    ASSERT_TRUE(QDir().mkpath(app));
    DropletScriptInput in = input(QStringLiteral("Proof"), {}, true);
    in.applicationPath = app;
    const std::optional<QString> script = dropletScript(in);
    ASSERT_TRUE(script.has_value());
    const QString expectedLine = QStringLiteral("\ttell application \"") + escape(classicFolder)
                                 + QStringLiteral("Tools \\\"new\\\" \\\\ beta:Lobpress.app:\"\r");
    EXPECT_TRUE(script->contains(expectedLine)) << script->toStdString();
}

// The path must name the same folder when the droplet reads it back: a yen sign is
// a character of its own here, never the backslash it stands for in escape().
TEST_F(DropletScriptTest, ApplicationPathKeepsEveryNonAsciiCharacter)
{
    const QString folderName = QStringLiteral("Tools \u00a5 caf\u00e9 \u65e5\u672c");
    const QString app = folder + u'/' + folderName + QStringLiteral("/Lobpress.app");
    ASSERT_TRUE(QDir().mkpath(app));
    DropletScriptInput in = input(QStringLiteral("Proof \u00a5"), {}, true);
    in.applicationPath = app;
    const std::optional<QString> script = dropletScript(in);
    ASSERT_TRUE(script.has_value());
    EXPECT_TRUE(script->contains(QStringLiteral("\ttell application \"") + escape(classicFolder) + folderName
                                 + QStringLiteral(":Lobpress.app:\"\r")))
        << script->toStdString();
    EXPECT_TRUE(script->contains(QStringLiteral("set theProfile to \"Proof \\\\\"\r")))
        << "the profile title keeps its own escaping";
}

TEST_F(DropletScriptTest, NothingIsWrittenForAnApplicationThatIsNotThere)
{
    DropletScriptInput in = input(QStringLiteral("Proof"), {}, true);
    in.applicationPath = folder + QStringLiteral("/Gone.app");
    platform::log::Capture log;
    EXPECT_FALSE(dropletScript(in).has_value());
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("### ## "))) << log.lines().first().toStdString();
}

TEST(DropletSwitchTerms, JoiningByCount)
{
    struct Case
    {
        DropletSwitches switches;
        QString terms;
    };
    const Case cases[] = {
        {{}, QString()},
        {switchesOf(true, false, false, false, false), QStringLiteral(" with useServerSettings")},
        {switchesOf(true, false, false, false, true), QStringLiteral(" with useServerSettings and passPrintOrderDlg")},
        {switchesOf(false, true, true, false, true),
         QStringLiteral(" with writeToFile , applyToAllFiles and passPrintOrderDlg")},
        {switchesOf(true, true, false, true, true),
         QStringLiteral(" with useServerSettings , writeToFile , direct and passPrintOrderDlg")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dropletSwitchTerms(c.switches), c.terms);
}
