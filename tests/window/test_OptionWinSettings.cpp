// What the option window keeps and hands on, driven without widgets: Save Settings
// into the user defaults and back at the next start, the save button's menu, the
// droplet's source for Save Applet and the destination chooser behind "Recipient
// Settings...". The plug-in host, the job queue and the sheets are fakes; the user
// defaults, the configuration service and the profile files are real.

#include "OptionWinFakes.h"

#include "Common/AppPreference.h"
#include "Lobpress/window/OptionWinController.h"
#include "platform/UserDefaults.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace optionwin;
using Controller = lobpress::window::OptionWinController;

namespace {

// The same word names the profile file and fills its NAME entry, so a lookup by this title holds
// whichever of the two the popup shows.
const QString kProfileTitle = QStringLiteral("Proof");

// The fakes and the real defaults come from RoadParts, a base class, so they are built before the
// members below and destroyed after them.
class OptionWinSettingsTest : public ::testing::Test, protected RoadParts
{
protected:
    // The profile file is written before the controller is built, so it is there at whatever
    // moment the folder is read.
    void SetUp() override
    {
        // A profile file for the popup to offer beside "none".
        const QString folder = AppPreference::sharedInstance().firstProfileFolder(true);
        // A failed write ends SetUp with a fatal failure. GoogleTest then skips the test body, so
        // no test runs with the null controller.
        ASSERT_TRUE(testenv::writeFile(folder + u'/' + kProfileTitle + QStringLiteral(".cps"), "NAME=Proof\r\n"));
        controller = std::make_unique<Controller>(servicesWith(host));
    }

    // Taking the list by value lets a test pass a braced list and still gives the controller a
    // named list to work on.
    void start(QStringList paths) { controller->startToShowWindow(paths); }
    const Controller::WindowState &state() const { return controller->windowState(); }

    /// The user defaults as a fresh start reads them from disk.
    std::unique_ptr<platform::UserDefaults> readAgain() const
    {
        // A second object over the same domain: a value that only reached the memory of the object
        // behind defaults would be missing here and fail the check.
        return std::make_unique<platform::UserDefaults>(domain);
    }

    void selectProfile(const QString &title)
    {
        // The popup also holds "none", so the profile is looked up by title and not by a fixed
        // position. A missing title gives a negative index; the ASSERT then fails the test but
        // leaves only this helper, and the caller runs on with the profile unselected.
        const int index = state().profilePopup.indexOfItemWithTitle(title);
        ASSERT_GE(index, 0) << title.toStdString();
        controller->selectProfilePopup(index);
    }

    // Declared before the controller because members are destroyed in reverse order: the
    // controller has to go while the host it observes still exists.
    FakeHost host;
    std::unique_ptr<Controller> controller;
};

struct SaveCase
{
    // Becomes the last part of the test's name, so it must be unique among the cases and hold only
    // letters, digits or underscores.
    const char *name;
    bool useServerSetting;
    bool sameSettingForNext;
    bool writeToFile;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SaveCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const SaveCase &c, std::ostream *os)
{
    *os << c.name;
}

class OptionWinSaveSettingsTest : public OptionWinSettingsTest, public ::testing::WithParamInterface<SaveCase>
{};

TEST_P(OptionWinSaveSettingsTest, WritesTheKeysToDiskAndKeepsTheOptionsWhileServerSettingsAreOn)
{
    const SaveCase &c = GetParam();
    // Two different numbers tell the outcomes apart: 5 copies are in the defaults beforehand and
    // the user edits to 3. After saving, 5 means the stored options were left alone and 3 means
    // they were written.
    const QVariantMap earlier{{QStringLiteral("Copies"), QStringLiteral("5")}};
    defaults->setObject(QStringLiteral("printOption"), earlier);
    start({handOff(), document(QStringLiteral("a.pdf")), document(QStringLiteral("b.pdf"))});
    selectProfile(kProfileTitle);
    // Each call passes the wanted state instead of toggling, so the rows with false set their
    // boxes off explicitly.
    controller->clickedUseServerSetting(c.useServerSetting);
    controller->clickedIsSameSettingForNext(c.sameSettingForNext);
    controller->clickedIsSaveToFile(c.writeToFile);
    // The edit is made in every case, so only the server setting decides whether it reaches the
    // defaults.
    host.userEdits(QStringLiteral("Copies"), QStringLiteral("3"));

    controller->saveOptSetting();

    const auto saved = readAgain();
    // The boxes, the profile and the destination are written in all four cases; server settings
    // hold back the options alone.
    EXPECT_EQ(saved->boolForKey(QStringLiteral("isUseServerSetting")), c.useServerSetting);
    EXPECT_EQ(saved->boolForKey(QStringLiteral("isSameSettingForNext")), c.sameSettingForNext);
    EXPECT_EQ(saved->boolForKey(QStringLiteral("isWriteToFile")), c.writeToFile);
    EXPECT_EQ(saved->stringForKey(QStringLiteral("defaultProfile")), kProfileTitle);
    const QVariantMap destination = saved->objectForKey(QStringLiteral("defaultDestination")).toMap();
    EXPECT_EQ(destination.value(QStringLiteral("nbpZone")), QStringLiteral("127.0.0.1:8631"));
    EXPECT_EQ(destination.value(QStringLiteral("nbpObject")), QStringLiteral("LobpressPrinter"));
    // The key itself must be absent; an empty password entry would fail too.
    EXPECT_FALSE(destination.contains(QStringLiteral("password"))) << "no password in the defaults";

    const QVariantMap options = saved->objectForKey(QStringLiteral("printOption")).toMap();
    if (c.useServerSetting) {
        // The whole map is compared, so a key added beside Copies would fail as well as a changed
        // number.
        EXPECT_EQ(options, earlier) << "the options saved before stay";
    } else {
        EXPECT_EQ(options.value(QStringLiteral("Copies")), QStringLiteral("3"));
        EXPECT_EQ(options.value(QStringLiteral("OVSpecificJobName")), QStringLiteral("Auto"));
        EXPECT_TRUE(options.contains(QStringLiteral("JobName"))) << "the window's values keep the name";
    }
}

// Server settings are off in two rows and on in two, each time once with the other boxes off and
// once with them on. That shows the other two boxes have no say in whether the options are kept.
INSTANTIATE_TEST_SUITE_P(Boxes, OptionWinSaveSettingsTest,
                         ::testing::Values(SaveCase{"AllOff", false, false, false},
                                           SaveCase{"ServerSettingsOn", true, false, false},
                                           SaveCase{"ServerSettingsOnWithTheOthers", true, true, true},
                                           SaveCase{"SameAndToFile", false, true, true}),
                         [](const auto &param) { return std::string(param.param.name); });

TEST_F(OptionWinSettingsTest, SettingsKeptAcrossARestartOfTheController)
{
    start({handOff(), document(QStringLiteral("a.pdf")), document(QStringLiteral("b.pdf"))});
    selectProfile(kProfileTitle);
    controller->clickedIsSameSettingForNext(true);
    controller->clickedIsSaveToFile(true);
    host.userEdits(QStringLiteral("Copies"), QStringLiteral("4"));
    controller->saveOptSetting();
    // Cancel ends the run after the save, and what was saved must outlive it.
    controller->cancelButton();

    // The next start: a new controller over the defaults read again from disk.
    controller.reset();
    // The old controller is gone by now, so it cannot be left working with the defaults object
    // replaced here.
    defaults = readAgain();
    // A separate host records only what the second run restores. It is a local and would die
    // before the fixture's controller, which is why the controller is reset at the end of the
    // body.
    FakeHost freshHost;
    controller = std::make_unique<Controller>(servicesWith(freshHost));
    start({handOff(), document(QStringLiteral("c.pdf")), document(QStringLiteral("d.pdf"))});

    ASSERT_TRUE(controller->isShown());
    EXPECT_TRUE(state().sameSettingForNext);
    EXPECT_TRUE(state().saveToFile);
    EXPECT_FALSE(state().useServerSetting);
    EXPECT_EQ(state().printTitle, QStringLiteral("Save"));
    EXPECT_EQ(state().profilePopup.selectedTitle(), kProfileTitle);
    // Both checks guard the dereference below: last() needs a list that is not empty, and the
    // entry itself can be without values.
    ASSERT_FALSE(freshHost.restored.isEmpty());
    ASSERT_TRUE(freshHost.restored.last());
    // The fresh host never received an edit, so the 4 can only come from the saved options.
    EXPECT_EQ(freshHost.restored.last()->value(QStringLiteral("Copies")), QStringLiteral("4"));
    controller.reset(); // before the host it observes
}

TEST_F(OptionWinSettingsTest, SaveAppletNeedsADestination)
{
    struct Case
    {
        const char *name;
        bool withDestination;
    };
    // One controller runs both cases. The one without a destination goes first, so it cannot
    // profit from a destination handed over earlier.
    for (const Case &c : {Case{"NoDestination", false}, Case{"Destination", true}}) {
        SCOPED_TRACE(c.name);
        appletSaver.opens = 0;
        if (c.withDestination)
            start({handOff(), document(QStringLiteral("a.pdf"))});
        else
            start({document(QStringLiteral("a.pdf"))});
        EXPECT_TRUE(controller->validateMenuItem(Controller::MenuItem::SaveSettings));
        EXPECT_EQ(controller->validateMenuItem(Controller::MenuItem::SaveApplet), c.withDestination);
        EXPECT_EQ(state().saveAppletEnabled, c.withDestination);
        // Called even where the menu item is off: the controller has to refuse by itself and not
        // rely on the menu.
        controller->saveApplet();
        EXPECT_EQ(appletSaver.opens, c.withDestination ? 1 : 0);
        controller->cancelButton();
    }
}

TEST_F(OptionWinSettingsTest, SaveAppletReadsTheWindowWhenTheDropletIsWritten)
{
    start({handOff(), document(QStringLiteral("a.pdf"))});
    selectProfile(kProfileTitle);
    controller->saveApplet();
    // The saver receives a callable and not finished values; each call gathers the window's state
    // at that moment.
    ASSERT_TRUE(appletSaver.source);

    // What counts is the window as it is when the user has chosen the droplet's place.
    controller->clickedIsSaveToFile(true);
    // Both changes come after saveApplet(), so a source that had copied the window at the click
    // would fail the checks for 9 copies and for writing to a file.
    host.userEdits(QStringLiteral("Copies"), QStringLiteral("9"));
    AppletSource source = appletSaver.source();
    EXPECT_EQ(source.profileTitle, kProfileTitle);
    EXPECT_EQ(source.destinationText, kServerLine);
    ASSERT_TRUE(source.printOption);
    EXPECT_EQ(source.printOption->value(QStringLiteral("Copies")), QStringLiteral("9"));
    EXPECT_TRUE(source.printOption->contains(QStringLiteral("OVSpecificJobName")));
    EXPECT_TRUE(source.writeToFile);
    EXPECT_FALSE(source.useServerSetting);
    EXPECT_FALSE(source.sameSettingForNext);

    // The same callable is asked a second time and must follow the window again, now with the
    // options left out.
    controller->clickedUseServerSetting(true);
    source = appletSaver.source();
    EXPECT_FALSE(source.printOption) << "server settings: the droplet carries no options";
    EXPECT_TRUE(source.useServerSetting);
}

TEST_F(OptionWinSettingsTest, SaveAppletWithAPasswordThatCannotBeEncryptedOpensNoPanel)
{
    // Points the key setting at a file that does not exist, before any step that would need to
    // encrypt the password.
    testenv::ScopedEnv key("LOBPRESS_ENCRYPTION_KEY_FILE", QString(dir + QStringLiteral("/no-such.key")).toUtf8());
    start({handOff(), document(QStringLiteral("a.pdf"))});
    host.values.insert(QStringLiteral("SecurityPrintPassword"), QStringLiteral("62"));
    controller->saveApplet();
    EXPECT_EQ(appletSaver.opens, 0) << "the droplet would carry the password in the clear";
    EXPECT_EQ(alerts.requests().size(), 1u);

    // Save Settings keeps no such password either, and tells why.
    const QVariantMap earlier{{QStringLiteral("Copies"), QStringLiteral("2")}};
    // Known options make an untouched key distinguishable from an emptied one: after the refused
    // save, Copies is still 2 and nothing has been added.
    defaults->setObject(QStringLiteral("printOption"), earlier);
    controller->saveOptSetting();
    EXPECT_EQ(readAgain()->objectForKey(QStringLiteral("printOption")).toMap(), earlier);
    // One alert for each refused action: the first from Save Applet, the second from Save
    // Settings.
    EXPECT_EQ(alerts.requests().size(), 2u);
}

TEST_F(OptionWinSettingsTest, RecipientSettingsRunsTheChooserAndTheDestinationPopupFollows)
{
    start({handOff(), document(QStringLiteral("a.pdf"))});
    // With false the call goes to the destination chooser; the checks below make sure that it
    // neither opens a favorite sheet nor shows the favorite popup.
    controller->clickedDistinationSetting(false);
    ASSERT_EQ(chooser.shows, 1);
    EXPECT_TRUE(favorites.sheets.isEmpty());
    EXPECT_FALSE(state().favoritePopupVisible);

    int changes = 0;
    // Connected only after the start, so signals sent while the window was opening do not count as
    // a reaction to the chooser.
    QObject::connect(controller.get(), &Controller::changed, [&changes] { ++changes; });
    chooser.accepted();
    EXPECT_GT(changes, 0) << "the popup is built again";
    EXPECT_EQ(state().destinationPopup.selectedTitle(), QStringLiteral("Local print server"));
    EXPECT_TRUE(state().printEnabled) << "the document can still be printed";
}

} // namespace
