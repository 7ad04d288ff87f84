// The Save Applet panel's logic without widgets: the two boxes and their last
// states, the droplet's name and folder, Save and Cancel, the script handed to
// the droplet maker (a stand-in that writes the droplet or writes nothing), the
// replace question, and what the user is told when no droplet comes of it.

#include "AppletFixtures.h"

#include "Common/BundleSupport.h"
#include "Lobpress/window/DropletScript.h"
#include "Lobpress/window/SaveAppletController.h"
#include "platform/Alert.h"
#include "platform/SystemLog.h"
#include "platform/SystemVersion_p.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

using namespace lobpress::window;
using applet::contentsOf;
using Controller = SaveAppletController;

namespace {

/// Generous bound for the stand-in maker to run; the wait ends as soon as it has.
constexpr int kMakerWaitMs = 30000;

// Six fields parted by tabs. The script test puts the same constant into its expected input, so
// the source and the expectation cannot drift apart.
const QString kDestination = QStringLiteral("127.0.0.1:8631\thttp\tLobpressPrinter\t0\t0\tLocal print server");

// The quotes inside the title make the script builder deal with text that holds its own string
// delimiter. Fields not set here keep their defaults, so a test that wants the server's settings
// has to switch them on itself.
AppletSource sourceWithOptions()
{
    AppletSource source;
    source.profileTitle = QStringLiteral("Proof \"A\"");
    source.destinationText = kDestination;
    source.printOption = QVariantMap{{QStringLiteral("Copies"), QStringLiteral("3")}};
    source.writeToFile = true;
    return source;
}

// Each test gets its own folder tree, defaults domain and controller. The controller is built on a
// reference to the defaults and is declared after them, so it is destroyed before them.
class SaveAppletControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Counts through the whole run, because a new fixture object is made for each test. The
        // number ends up in both the folder and the defaults name, so last states kept by one test
        // are not found by the next.
        static int serial = 0;
        ++serial;
        root = testenv::freshDirectory(QStringLiteral("save-applet-%1").arg(serial));
        folder = root + QStringLiteral("/Droplets");
        temporary = root + QStringLiteral("/tmp");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(temporary));
        defaults = std::make_unique<platform::UserDefaults>(QStringLiteral("test.saveapplet.%1").arg(serial));
        controller = std::make_unique<Controller>(*defaults);
    }
    // The version override is not part of the fixture object. Without the reset, a test that asked
    // for 10.5.8 would hand that version on to the tests after it.
    void TearDown() override { platform::resetSystemVersionForTesting(); }

    /// Opens the panel as the option window does, counting how often the window's
    /// state is read.
    void open(AppletSource source = sourceWithOptions())
    {
        // The source is copied into the callback, while the counter is reached through the
        // fixture. The callback runs when the controller asks for the window's state, not here,
        // which lets the tests tell opening the panel from reading the window.
        controller->saveApplet(nullptr, [this, source] {
            ++sourceReads;
            return source;
        });
    }
    void name(const QString &droplet)
    {
        // Call this after open(), which puts the proposed name back and would undo a name typed
        // earlier.
        controller->setFolderText(folder);
        controller->setNameText(droplet);
    }
    const Controller::PanelState &state() const { return controller->panelState(); }

    /// Saves and waits until the maker has ended and the droplet was looked for.
    bool saveAndWaitForMaker()
    {
        // The spy has to exist before Save, since the signal may come while savePanelOk() is still
        // running. The count is looked at first for the same reason: wait() answers only to a
        // further signal and would run into the timeout. The result is false when the time runs
        // out.
        QSignalSpy checked(controller.get(), &Controller::dropletChecked);
        controller->savePanelOk();
        return checked.count() > 0 || checked.wait(kMakerWaitMs);
    }

    QString root, folder, temporary;
    std::unique_ptr<platform::UserDefaults> defaults;
    std::unique_ptr<Controller> controller;
    platform::ScriptedAlertPresenter alerts;
    // Zero proves that the option window was left alone, one that a Save read it a single time.
    int sourceReads = 0;
};

} // namespace

// --- the boxes ---------------------------------------------------------------------

TEST_F(SaveAppletControllerTest, BoxesStartFromTheirLastStatesAndTheSkipOrderBoxFollowsDirect)
{
    struct Case
    {
        bool lastDirect, lastPass;
    };
    // All four pairs run on one controller, so each round also shows that open() reads the
    // defaults again instead of keeping what the round before had. With the pair false and true,
    // the second box comes up ticked but disabled.
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        // Written before open(), which is when the boxes take their states.
        defaults->setObject(QStringLiteral("last_IsPrintWithoutDlg"), c.lastDirect);
        defaults->setObject(QStringLiteral("last_isPassPrintOrderDlg"), c.lastPass);
        open();
        EXPECT_EQ(state().isPrintWithoutSettingsWindow, c.lastDirect);
        EXPECT_EQ(state().isPassPrintOrderDlg, c.lastPass) << "kept while disabled";
        EXPECT_EQ(state().passPrintOrderDlgEnabled, c.lastDirect);
        controller->savePanelCancel();
    }
}

TEST_F(SaveAppletControllerTest, DirectPrintBoxEnablesTheSkipOrderBoxWithoutChangingItsState)
{
    open();
    controller->clickedPrintWithoutSettingsWindow(true);
    controller->clickedPassPrintOrderDlg(true);
    EXPECT_TRUE(state().passPrintOrderDlgEnabled);
    // Unticking the first box only disables the second. Its tick survives, so a user who changes
    // their mind twice finds the choice as it was.
    controller->clickedPrintWithoutSettingsWindow(false);
    EXPECT_FALSE(state().passPrintOrderDlgEnabled);
    EXPECT_TRUE(state().isPassPrintOrderDlg);
}

// --- name and folder -----------------------------------------------------------------

TEST_F(SaveAppletControllerTest, ProposedNameAndTheFileTypeOfBundleDroplets)
{
    struct Case
    {
        const char *typed;
        bool bundleDroplets;
        const char *saved;
    };
    // The type is added unless the name already ends in it, whatever the case: "Proof.APP" stays
    // as typed. Another ending does not count as the type, so "Proof.v2" becomes "Proof.v2.app".
    // Without bundle droplets nothing is added.
    const Case cases[] = {
        {"Proof droplet", true, "Proof droplet.app"},
        {"Proof.app", true, "Proof.app"},
        {"Proof.APP", true, "Proof.APP"},
        {"Proof.v2", true, "Proof.v2.app"},
        {"Proof droplet", false, "Proof droplet"},
    };
    for (const Case &c : cases) {
        // Gives 10.6.8 for bundle droplets and 10.5.8 for plain files, and is set before open() so
        // that the panel comes up under that version.
        platform::setSystemVersionForTesting(platform::SystemVersion{10, c.bundleDroplets ? 6 : 5, 8});
        open();
        // From the second round on this also shows that a name typed into the previous panel is
        // not proposed again.
        EXPECT_EQ(state().name, BSLocalizedString(QStringLiteral("Untitled")));
        EXPECT_EQ(state().requiredFileType, c.bundleDroplets ? QStringLiteral("app") : QString());
        name(QString::fromUtf8(c.typed));
        EXPECT_EQ(controller->filename(), folder + u'/' + QString::fromUtf8(c.saved)) << c.typed;
        controller->savePanelCancel();
    }
}

TEST_F(SaveAppletControllerTest, SaveIsOfferedOnlyForANameInAFolderThatExists)
{
    struct Case
    {
        const char *name;
        QString folder;
        bool enabled;
    };
    // A null folder stands for the fixture's existing one, so only the last row has a good name in
    // a bad folder. The rows before it fail on the name alone: empty, only spaces, a path
    // separator, and the parent folder.
    const Case cases[] = {
        {"Proof", QString(), true}, {"", QString(), false},   {"   ", QString(), false},
        {"a/b", QString(), false},  {"..", QString(), false}, {"Proof", QStringLiteral("/no/such/folder"), false},
    };
    open();
    for (const Case &c : cases) {
        controller->setFolderText(c.folder.isNull() ? folder : c.folder);
        controller->setNameText(QString::fromUtf8(c.name));
        EXPECT_EQ(state().saveEnabled, c.enabled) << c.name << " in " << c.folder.toStdString();
    }
    // The last row left the missing folder in place, so neither field is acceptable when Save is
    // called directly, past the disabled button.
    controller->setNameText(QString());
    controller->savePanelOk();
    EXPECT_TRUE(state().visible) << "Save does nothing while it is not offered";
}

// --- Cancel and Save ------------------------------------------------------------------

TEST_F(SaveAppletControllerTest, CancelReadsNothingAndKeepsTheLastStates)
{
    open();
    controller->clickedPrintWithoutSettingsWindow(true);
    controller->savePanelCancel();
    EXPECT_FALSE(state().visible);
    EXPECT_EQ(sourceReads, 0);
    // Asks for the key and not its value, because a bool read could not tell a state never written
    // from one written as false.
    EXPECT_FALSE(defaults->hasKey(QStringLiteral("last_IsPrintWithoutDlg")));
}

TEST_F(SaveAppletControllerTest, SaveHandsTheScriptOfTheWindowAsItIsThenToTheMaker)
{
    // A named object that stays until the end of the test, so the maker is still in place when the
    // hand-off and the wait happen.
    applet::MakerScope maker(temporary);
    open();
    controller->clickedPrintWithoutSettingsWindow(true);
    controller->clickedPassPrintOrderDlg(true);
    name(QStringLiteral("Proof"));
    ASSERT_TRUE(saveAndWaitForMaker());

    EXPECT_EQ(sourceReads, 1);
    EXPECT_TRUE(defaults->boolForKey(QStringLiteral("last_IsPrintWithoutDlg")));
    EXPECT_TRUE(defaults->boolForKey(QStringLiteral("last_isPassPrintOrderDlg")));

    // The expectation goes through the same script builder as the controller. The byte comparison
    // therefore shows that the right input reached the maker, but not that the builder's text is
    // right; the check of the clause further down covers part of that.
    DropletScriptInput expected;
    expected.profileTitle = QStringLiteral("Proof \"A\"");
    expected.destinationText = kDestination;
    expected.printOption = QVariantMap{{QStringLiteral("Copies"), QStringLiteral("3")}};
    // The initializer goes by position, so a change in the order of the fields would alter its
    // meaning without an error. The three true values answer to the three words in the clause
    // checked below.
    expected.switches = DropletSwitches{false, true, false, true, true};
    expected.applicationPath = applet::bundleWithStandInMaker();
    const std::optional<QString> script = dropletScript(expected);
    // The builder may return no script, and the optional must hold one before it is dereferenced.
    ASSERT_TRUE(script.has_value());
    const QString droplet = folder + QStringLiteral("/Proof.app");
    EXPECT_EQ(contentsOf(droplet + applet::kReceivedScript), script->toUtf8());
    // Three switches are joined as "a , b and c", with a space before the comma, and the line ends
    // in a carriage return.
    EXPECT_TRUE(script->contains(QStringLiteral(" with writeToFile , direct and passPrintOrderDlg\r")));
    EXPECT_TRUE(alerts.requests().empty());
}

TEST_F(SaveAppletControllerTest, DropletSavedWithTheServersSettingsCarriesNoOptions)
{
    applet::MakerScope maker(temporary);
    AppletSource source = sourceWithOptions();
    source.useServerSetting = true;
    // The options are taken away altogether, which the script has to render as an empty dictionary
    // instead of leaving the argument out.
    source.printOption.reset();
    open(source);
    name(QStringLiteral("Server"));
    ASSERT_TRUE(saveAndWaitForMaker());
    const QByteArray script = contentsOf(folder + QStringLiteral("/Server.app") + applet::kReceivedScript);
    EXPECT_TRUE(script.contains("<dict/>")) << script.constData();
    // Both boxes are unticked here, so only two switches remain and they are joined by "and"
    // without a comma.
    EXPECT_TRUE(script.contains("currentTab theTabIndex with useServerSettings and writeToFile\r"));
}

TEST_F(SaveAppletControllerTest, PreSnowLeopardDropletIsOneFileWithTheShortHandler)
{
    // Has to come before open(), so that the panel asks for no file type and the droplet is named
    // plain "Classic".
    platform::setSystemVersionForTesting(platform::SystemVersion{10, 5, 8});
    applet::MakerScope maker(temporary);
    open();
    name(QStringLiteral("Classic"));
    ASSERT_TRUE(saveAndWaitForMaker());
    const QByteArray script = contentsOf(folder + QStringLiteral("/Classic") + applet::kReceivedScript);
    // Lines end in a carriage return, so this count pins the length of the whole script.
    EXPECT_EQ(script.count('\r'), 15);
    EXPECT_TRUE(script.contains("drop files every item of theList "));
}

TEST_F(SaveAppletControllerTest, MakerThatWritesNothingIsToldToTheUser)
{
    applet::MakerScope maker(temporary);
    testenv::ScopedEnv fails("LOBPRESS_TEST_MAKER_WRITES_NOTHING", "1");
    // What stands at the path (an older droplet, another user's item) is not the
    // droplet the maker was asked for.
    for (const bool olderDroplet : {false, true}) {
        SCOPED_TRACE(olderDroplet ? "an older droplet in place" : "nothing in place");
        // The presenter collects requests over both rounds. Without clearing, the counts below
        // would include the first round's alert.
        alerts.clear();
        if (olderDroplet) {
            ASSERT_TRUE(testenv::writeFile(folder + QStringLiteral("/Lost.app") + applet::kReceivedScript, "old"));
            // Queued ahead of Save, because the question is put and answered within savePanelOk().
            alerts.queueAnswer(platform::AlertFirstButtonReturn); // Replace
        }
        open();
        name(QStringLiteral("Lost"));
        // A new capture in each round, so the line logged in the first round cannot satisfy the
        // check in the second.
        platform::log::Capture log;
        // The helper is not used here because its spy is gone when it returns, and this test needs
        // the signal's second argument, which tells whether the droplet was written.
        QSignalSpy checked(controller.get(), &Controller::dropletChecked);
        controller->savePanelOk();
        ASSERT_TRUE(checked.count() > 0 || checked.wait(kMakerWaitMs));
        EXPECT_FALSE(checked.first().at(1).toBool());
        // With an older droplet the replace question comes first and the error second; otherwise
        // there is only the error. The error is the last request in both cases.
        ASSERT_EQ(alerts.requests().size(), olderDroplet ? 2u : 1u);
        const platform::AlertRequest &alert = alerts.requests().back();
        EXPECT_EQ(alert.messageText, BSLocalizedString(QStringLiteral("Error")));
        EXPECT_TRUE(alert.informativeText.contains(QStringLiteral("\"Lost.app\"")))
            << alert.informativeText.toStdString();
        EXPECT_FALSE(alert.informativeText.contains(QStringLiteral("fmtAppletNotWritten"))) << "a text of its own";
        EXPECT_TRUE(log.lines().contains(
            QStringLiteral("### ## the droplet maker did not write \"%1\"").arg(folder + QStringLiteral("/Lost.app"))));
    }
}

// Saving replaces the droplet and the desktop entry beside it: the question names
// exactly the items that are there, so that a file of the user's own that only
// shares the name is never replaced under the droplet's name.
TEST_F(SaveAppletControllerTest, TheReplaceQuestionNamesWhatIsThere)
{
    applet::MakerScope maker(temporary);
    // Names that must appear are given with their quotes. Names that must not appear are given
    // without them, so that a mention in any form fails the test.
    const struct
    {
        const char *name;
        bool droplet;
        bool entry;
        QStringList named;
        QStringList notNamed;
        const char *informative;
    } cases[] = {
        {"only an entry",
         false,
         true,
         {QStringLiteral("\"R7.desktop\"")},
         {QStringLiteral("R7.app")},
         "msgAppletEntryReplace"},
        {"only a droplet",
         true,
         false,
         {QStringLiteral("\"R7.app\"")},
         {QStringLiteral("R7.desktop")},
         "msgAppletReplace"},
        {"both", true, true, {QStringLiteral("\"R7.app\""), QStringLiteral("\"R7.desktop\"")}, {}, "msgAppletReplace"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each round with an empty folder, or the entry from the first round would still
        // lie beside the droplet in the second.
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        if (c.droplet) {
            ASSERT_TRUE(testenv::writeFile(folder + QStringLiteral("/R7.app") + applet::kReceivedScript, "old"));
        }
        if (c.entry) {
            ASSERT_TRUE(testenv::writeFile(folder + QStringLiteral("/R7.desktop"), "[Desktop Entry]\nName=Mine\n"));
        }
        alerts.clear();
        open();
        name(QStringLiteral("R7"));
        alerts.queueAnswer(platform::AlertSecondButtonReturn); // Cancel
        controller->savePanelOk();
        ASSERT_EQ(alerts.requests().size(), 1u);
        const platform::AlertRequest &question = alerts.requests().front();
        for (const QString &item : c.named)
            EXPECT_TRUE(question.messageText.contains(item)) << question.messageText.toStdString();
        for (const QString &item : c.notNamed)
            EXPECT_FALSE(question.messageText.contains(item)) << question.messageText.toStdString();
        EXPECT_FALSE(question.messageText.contains(QStringLiteral("fmt"))) << "a text of its own";
        EXPECT_EQ(question.informativeText, BSLocalizedString(c.informative));
        // The comparison above would also hold if both sides were just the key, so this one makes
        // sure that a real text was found.
        EXPECT_NE(question.informativeText, QLatin1String(c.informative)) << "a text of its own";
        EXPECT_TRUE(state().visible) << "the panel stays for another name";
        EXPECT_EQ(sourceReads, 0);
        controller->savePanelCancel();
    }
}

TEST_F(SaveAppletControllerTest, HandOffThatFailsIsShownAsTheException)
{
    // A temporary "folder" that is a file: the hand-off files cannot be written.
    const QString notAFolder = root + QStringLiteral("/tmp-file");
    // The path exists but is a plain file, so nothing can be created beneath it.
    ASSERT_TRUE(testenv::writeFile(notAFolder, "x"));
    applet::MakerScope maker(notAFolder);
    open();
    controller->clickedPrintWithoutSettingsWindow(true);
    name(QStringLiteral("Fails"));
    QSignalSpy checked(controller.get(), &Controller::dropletChecked);
    controller->savePanelOk();
    // No waiting is needed: the failure is reported before savePanelOk() returns.
    ASSERT_EQ(alerts.requests().size(), 1u);
    EXPECT_EQ(alerts.requests().front().messageText, BSLocalizedString(QStringLiteral("Error")));
    EXPECT_TRUE(
        alerts.requests().front().informativeText.contains(BSLocalizedString(QStringLiteral("msgFailToSaveApplet"))));
    EXPECT_TRUE(defaults->boolForKey(QStringLiteral("last_IsPrintWithoutDlg"))) << "kept before the hand-off";
    EXPECT_EQ(checked.count(), 0) << "no maker was started";
    EXPECT_FALSE(state().visible);
}

TEST_F(SaveAppletControllerTest, ExistingDropletIsReplacedOnlyWhenTheUserAgrees)
{
    applet::MakerScope maker(temporary);
    const QString droplet = folder + QStringLiteral("/Proof.app");
    // Written at the place where the maker leaves the script it received, so the last check reads
    // the same file and sees whether it changed.
    ASSERT_TRUE(testenv::writeFile(droplet + applet::kReceivedScript, "old"));

    open();
    name(QStringLiteral("Proof"));
    alerts.queueAnswer(platform::AlertSecondButtonReturn); // Cancel
    controller->savePanelOk();
    ASSERT_EQ(alerts.requests().size(), 1u);
    EXPECT_TRUE(alerts.requests().front().messageText.contains(QStringLiteral("\"Proof.app\"")));
    EXPECT_TRUE(alerts.requests().front().sheet);
    EXPECT_TRUE(state().visible) << "the panel stays for another name";
    // The question comes before the window is read, so a refused replacement costs no read.
    EXPECT_EQ(sourceReads, 0);

    // The second Save uses the panel that is still open, with its name and folder untouched.
    alerts.queueAnswer(platform::AlertFirstButtonReturn); // Replace
    ASSERT_TRUE(saveAndWaitForMaker());
    EXPECT_NE(contentsOf(droplet + applet::kReceivedScript), QByteArray("old"));
}

TEST_F(SaveAppletControllerTest, WithoutADropletMakerNothingIsToldAndNothingIsWaitedFor)
{
    // The second argument leaves the maker out, while the temporary folder stays usable, so this
    // is not the failing hand-off tested above.
    applet::MakerScope noMaker(temporary, false);
    open();
    name(QStringLiteral("Nowhere"));
    QSignalSpy checked(controller.get(), &Controller::dropletChecked);
    controller->savePanelOk();
    EXPECT_FALSE(state().visible);
    // The window is read and the panel closed as in an ordinary Save; the missing maker shows only
    // in the silence that follows.
    EXPECT_EQ(sourceReads, 1);
    EXPECT_TRUE(alerts.requests().empty());
    EXPECT_EQ(checked.count(), 0);
}
