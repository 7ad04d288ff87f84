// The Save Applet panel as the user meets it: real widgets on a parent window
// (offscreen), the boxes ticked and the name typed with the mouse and keyboard,
// Save handing the droplet to a stand-in maker, the boxes coming back as they
// were left, a maker that writes nothing told to the user, Escape, and the
// option window's seam opening the process-wide panel. Its picture goes to
// tests/window/renders/SaveAppletPanel.png under the build folder.

#include "AppletFixtures.h"

#include "Common/BundleSupport.h"
#include "Lobpress/window/SaveAppletController.h"
#include "Lobpress/window/ui/SaveAppletAdapter.h"
#include "Lobpress/window/ui/SaveAppletPanel.h"
#include "platform/Alert.h"
#include "platform/UserDefaults.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

using namespace lobpress::window;
using applet::contentsOf;

namespace {

// In milliseconds. It is an upper limit for the waits on the maker, which end early once the
// awaited thing happens.
constexpr int kMakerWaitMs = 30000;

// Leaves writeToFile at its default, so the script's closing clause names only the two boxes the
// user ticks.
AppletSource optionWindowState()
{
    AppletSource source;
    source.profileTitle = QStringLiteral("Proof");
    source.destinationText = QStringLiteral("127.0.0.1:8631\thttp\tLobpressPrinter\t0\t0\tLocal print server");
    source.printOption = QVariantMap{{QStringLiteral("Copies"), QStringLiteral("2")}};
    return source;
}

void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

/// On the box's indicator: a box in a wide layout has empty space at its centre.
void tick(QCheckBox *box)
{
    // Aims just past the middle of the indicator at the box's left edge. An indicator 16 pixels
    // wide gives x = 9, at half the box's height.
    const int indicator = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(indicator / 2 + 1, box->height() / 2));
}

// Uses a controller of its own with real widgets, so only the last test touches the shared one.
class SaveAppletPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static int serial = 0;
        ++serial;
        root = testenv::freshDirectory(QStringLiteral("applet-panel-%1").arg(serial));
        folder = root + QStringLiteral("/Droplets");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/tmp")));
        defaults = std::make_unique<platform::UserDefaults>(QStringLiteral("test.appletpanel.%1").arg(serial));
        controller = std::make_unique<SaveAppletController>(*defaults);
        // The controller does not build widgets itself; it calls this factory when it needs a
        // window. It has to be set before the first saveApplet(), or openPanel() would find no
        // panel to return.
        controller->setWindowFactory([this] { return std::make_unique<SaveAppletPanel>(*controller); });
        optionWindow.resize(640, 420);
        optionWindow.setWindowTitle(QStringLiteral("Lobpress"));
        optionWindow.show();
        // The panel is opened on this window, so the window has to be on screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&optionWindow));
    }

    // Returns null when the controller has no window of this type, so callers assert on the result
    // before using it.
    SaveAppletPanel *openPanel()
    {
        controller->saveApplet(&optionWindow, optionWindowState);
        auto *panel = qobject_cast<SaveAppletPanel *>(controller->window());
        if (panel) {
            // A fatal assertion is not possible in a function that returns a value, so a panel
            // that never shows is recorded as a failure and the test goes on.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(panel));
        }
        return panel;
    }

    /// Types over the proposed name and the folder, as a user does.
    void typeNameAndFolder(SaveAppletPanel *panel, const QString &name)
    {
        // Without the selection the typed path would be inserted into the folder already shown,
        // not replace it.
        panel->folderField()->selectAll();
        QTest::keyClicks(panel->folderField(), folder);
        panel->nameField()->setFocus();
        panel->nameField()->selectAll();
        QTest::keyClicks(panel->nameField(), name);
    }

    QString root, folder;
    std::unique_ptr<platform::UserDefaults> defaults;
    std::unique_ptr<SaveAppletController> controller;
    platform::ScriptedAlertPresenter alerts;
    QWidget optionWindow;
};

} // namespace

TEST_F(SaveAppletPanelTest, TickTypeAndSaveHandsTheMakerTheScriptAndTheBoxesComeBack)
{
    applet::MakerScope maker(root + QStringLiteral("/tmp"));
    SaveAppletPanel *panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->window()->parentWidget(), &optionWindow);
    EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
    EXPECT_EQ(panel->nameField()->text(), BSLocalizedString(QStringLiteral("Untitled")));
    EXPECT_EQ(panel->nameField()->selectedText(), panel->nameField()->text()) << "ready to be typed over";
    EXPECT_FALSE(panel->passPrintOrderDlgBox()->isEnabled());

    // The order matters: the second box is disabled until this one is ticked, and a mouse click on
    // a disabled box changes nothing.
    tick(panel->printWithoutSettingsWindowBox());
    EXPECT_TRUE(panel->passPrintOrderDlgBox()->isEnabled());
    tick(panel->passPrintOrderDlgBox());
    EXPECT_TRUE(panel->passPrintOrderDlgBox()->isChecked());
    // The quotes belong to the droplet's name and are expected unchanged in the file name below.
    typeNameAndFolder(panel, QStringLiteral("Proof \"fast\""));
    EXPECT_TRUE(panel->saveButton()->isEnabled());

    const QString renders = QStringLiteral(LOBPRESS_BINARY_DIR "/tests/window/renders");
    // Saving a picture does not create missing folders.
    QDir().mkpath(renders);
    // Taken before Save, while the panel is up with both boxes ticked and both fields filled in.
    EXPECT_TRUE(panel->grab().save(renders + QStringLiteral("/SaveAppletPanel.png")));

    // Set up before the click, so that a signal sent during the click is not missed.
    QSignalSpy checked(controller.get(), &SaveAppletController::dropletChecked);
    click(panel->saveButton());
    ASSERT_TRUE(checked.count() > 0 || checked.wait(kMakerWaitMs));
    EXPECT_TRUE(checked.first().at(1).toBool());
    const QByteArray script = contentsOf(folder + QStringLiteral("/Proof \"fast\".app") + applet::kReceivedScript);
    // Only the beginning and the end are compared; the part between them, with the print options,
    // is not looked at here.
    EXPECT_TRUE(script.startsWith("on open (theList)\r\r\tset theProfile to \"Proof\"\r")) << script.constData();
    EXPECT_TRUE(script.endsWith(" currentTab theTabIndex with direct and passPrintOrderDlg\r\tend tell\r"
                                "\tend ignoring\r\rend open\r"))
        << script.constData();
    EXPECT_TRUE(alerts.requests().empty());
    // Polled with the event loop running, since the window may be let go only after the click has
    // returned. From here on the test works with a newly opened panel and not with the old
    // pointer.
    QTRY_VERIFY(controller->window() == nullptr);

    // The next panel starts with the boxes as they were saved.
    SaveAppletPanel *again = openPanel();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->printWithoutSettingsWindowBox()->isChecked());
    EXPECT_TRUE(again->passPrintOrderDlgBox()->isChecked());
    EXPECT_TRUE(again->passPrintOrderDlgBox()->isEnabled());
    EXPECT_EQ(again->folderField()->text(), folder) << "where the last droplet went";
    click(again->cancelButton());
    EXPECT_FALSE(again->isVisible());
}

TEST_F(SaveAppletPanelTest, MakerThatWritesNothingIsToldToTheUser)
{
    applet::MakerScope maker(root + QStringLiteral("/tmp"));
    testenv::ScopedEnv fails("LOBPRESS_TEST_MAKER_WRITES_NOTHING", "1");
    SaveAppletPanel *panel = openPanel();
    ASSERT_NE(panel, nullptr);
    typeNameAndFolder(panel, QStringLiteral("Lost"));
    click(panel->saveButton());
    // Waits for the alert itself instead of the signal, since the alert is what the user sees.
    QTRY_VERIFY_WITH_TIMEOUT(!alerts.requests().empty(), kMakerWaitMs);
    EXPECT_TRUE(alerts.requests().front().informativeText.contains(QStringLiteral("\"Lost.app\"")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/Lost.app")));
}

TEST_F(SaveAppletPanelTest, EscapeIsCancelAndNothingIsRead)
{
    bool read = false;
    // Does not go through openPanel(), because the callback has to set the local flag. It holds
    // the flag by reference and so must not be called once the test has ended.
    controller->saveApplet(&optionWindow, [&read] {
        read = true;
        return AppletSource();
    });
    auto *panel = qobject_cast<SaveAppletPanel *>(controller->window());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    // Sent to the panel itself and not to one of its fields, which might handle the key on their
    // own.
    QTest::keyClick(panel, Qt::Key_Escape);
    EXPECT_FALSE(controller->panelState().visible);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(read);
}

TEST_F(SaveAppletPanelTest, OptionWindowSeamOpensTheProcessWidePanelOnItsWindow)
{
    // Connects the option window's saver to the panel, so it has to come before the saver is used.
    installSaveAppletPanel();
    SaveAppletPanelSaver saver;
    saver.setCaller(&optionWindow);
    saver.saveApplet(optionWindowState);
    // This is not the fixture's controller. The test shows that the saver reaches the shared one
    // and that the panel still gets the caller as its parent.
    SaveAppletController &shared = SaveAppletController::sharedInstance();
    auto *panel = qobject_cast<SaveAppletPanel *>(shared.window());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    EXPECT_EQ(panel->parentWidget(), &optionWindow);
    EXPECT_TRUE(shared.panelState().visible);
    // The shared controller outlives this test, so its panel is closed here, before the option
    // window it stands on is destroyed.
    click(panel->cancelButton());
    EXPECT_FALSE(shared.panelState().visible);
}
