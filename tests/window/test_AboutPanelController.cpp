// The About panel: its version and copyright texts from the Info.plist, its
// background image, the borderless shadowed panel, and the run that any click or
// key ends, driven through the real panel (AboutPanel) on the offscreen platform.

#include "Lobpress/window/AboutPanelController.h"
#include "Lobpress/window/ui/AboutPanel.h"

#include "TestEnvironment.h"
#include "platform/Bundle.h"
#include "platform/Plist.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Below the build folder, so the rendered image stays there after the run instead of going with
// the temporary root.
const QString kRenders = QStringLiteral(LOBPRESS_BINARY_DIR "/tests/window/renders");

// Leaves the controller to each test, so that a test decides when a panel is made and which run it
// belongs to.
class AboutPanelTest : public ::testing::Test
{
protected:
    /// Gives `controller` the real panel, as AboutPanel::showModal does.
    static void installPanel(AboutPanelController &controller)
    {
        // The factory holds the controller by reference, so the controller must outlive every call
        // of it.
        controller.setWindowFactory([&controller] { return std::make_unique<AboutPanel>(controller); });
    }

    // Finds the panel among the application's top-level widgets, for the test whose controller is
    // hidden inside showModal. A panel that exists but is hidden does not count, and null means
    // none is showing.
    static AboutPanel *shownPanel()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *panel = qobject_cast<AboutPanel *>(widget); panel && panel->isVisible())
                return panel;
        }
        return nullptr;
    }
};

// Checks the text as short version, dot, build, then the bundle version in brackets. OVPOD only
// changes the end of the bracket: absent or "DOM" adds nothing, "EXP" adds "-1" and "OEM" adds
// "-OEM".
TEST(AboutPanelVersion, VersionLineFollowsTheDistributionKey)
{
    const QVariantMap base{{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("2.1")},
                           {QStringLiteral("OVBuildVersion"), QStringLiteral("7")},
                           {QStringLiteral("CFBundleVersion"), QStringLiteral("345")}};
    struct Case
    {
        // nullopt leaves the key out of the dictionary altogether, which is a different case from
        // any value.
        std::optional<QString> pod;
        QString expected;
    };
    const Case cases[] = {
        {std::nullopt, QStringLiteral("2.1.7 (345)")},
        {QStringLiteral("DOM"), QStringLiteral("2.1.7 (345)")},
        {QStringLiteral("EXP"), QStringLiteral("2.1.7 (345-1)")},
        {QStringLiteral("OEM"), QStringLiteral("2.1.7 (345-OEM)")},
    };
    for (const Case &test : cases) {
        // A fresh copy for each case keeps one case's OVPOD from reaching the next.
        QVariantMap info = base;
        if (test.pod)
            info.insert(QStringLiteral("OVPOD"), *test.pod);
        EXPECT_EQ(AboutPanelController::versionString(info), test.expected) << test.pod.value_or("none").toStdString();
    }
    // With 2.1 and 345 still present, only the build part changes to "(null)"; the dot and the
    // bracket stay.
    QVariantMap noBuild = base;
    noBuild.remove(QStringLiteral("OVBuildVersion"));
    EXPECT_EQ(AboutPanelController::versionString(noBuild), QStringLiteral("2.1.(null) (345)"))
        << "a missing key reads as the platform prints nothing";
}

// Opens the panel without blocking, checks its window properties and texts against the main
// bundle, then ends the run through the controller.
TEST_F(AboutPanelTest, ShowsTheBundlesTextsOnItsOwnBackgroundAsABorderlessShadowedPanel)
{
    AboutPanelController controller;
    installPanel(controller);
    int code = 0;
    // open() returns while the panel is still up, so the checks below see it live; the end code
    // arrives later through the callback.
    controller.open([&](int ended) { code = ended; });
    AboutPanel *panel = qobject_cast<AboutPanel *>(controller.window());
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(panel->testAttribute(Qt::WA_TranslucentBackground)) << "room for the drawn shadow";

    // The expected texts are read from the same bundle instead of being written out here, so a new
    // version number does not break the test.
    const platform::Bundle &bundle = platform::Bundle::main();
    EXPECT_EQ(panel->versionField()->text(), AboutPanelController::versionString(bundle.infoDictionary()));
    EXPECT_EQ(panel->copyrightField()->text(),
              bundle.objectForInfoDictionaryKey(QStringLiteral("NSHumanReadableCopyright")).toString());
    EXPECT_FALSE(panel->copyrightField()->text().isEmpty());
    EXPECT_FALSE(panel->backgroundImage()->pixmap().isNull()) << "the interface file's own background";
    ASSERT_TRUE(QDir().mkpath(kRenders));
    // The picture is for a person to look at; the test only checks that it could be saved.
    EXPECT_TRUE(panel->grab().save(kRenders + QStringLiteral("/AboutPanel.png")));
    // Calls the controller's close handler directly, without closing the widget, and expects it to
    // report the close code.
    controller.windowWillClose();
    EXPECT_EQ(code, AboutPanelController::kStoppedByClose);
}

// Feeds the controller a bundle built on the spot, so the expected texts and the image colour are
// known exactly, and then a folder that holds no bundle.
TEST_F(AboutPanelTest, AnImageNamedInTheInfoPlistReplacesTheBackgroundAndNoPrincipalBundleEmptiesTheTexts)
{
    const QString root = testenv::freshDirectory(QStringLiteral("about-bundle")) + QStringLiteral("/Other.app");
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/Contents/Resources")));
    QPixmap image(8, 8);
    // One flat colour makes a single pixel enough to recognise the image later.
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(root + QStringLiteral("/Contents/Resources/Splash.png")));
    // The image is named without its extension, so the lookup has to find Splash.png from
    // "Splash".
    const QVariantMap info{{QStringLiteral("OVAboutImage"), QStringLiteral("Splash")},
                           {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("3.0")},
                           {QStringLiteral("OVBuildVersion"), QStringLiteral("1")},
                           {QStringLiteral("CFBundleVersion"), QStringLiteral("9")},
                           {QStringLiteral("OVPOD"), QStringLiteral("EXP")},
                           {QStringLiteral("NSHumanReadableCopyright"), QStringLiteral("(c) Test")}};
    ASSERT_TRUE(platform::plist::writeFile(root + QStringLiteral("/Contents/Info.plist"), info));
    const platform::Bundle other(root);
    ASSERT_TRUE(other.isValid());
    // An empty folder has no Info.plist to take texts from.
    const platform::Bundle none(testenv::freshDirectory(QStringLiteral("no-bundle")));

    AboutPanelController controller;
    installPanel(controller);
    // Makes the panel without starting a run, so this test has no end code to wait for.
    controller.loadWindow();
    auto *panel = qobject_cast<AboutPanel *>(controller.window());
    ASSERT_NE(panel, nullptr);
    controller.takeInfoFrom(other, other);
    // Version 3.0, build 1 and bundle version 9 with "EXP" give "3.0.1 (9-1)".
    EXPECT_EQ(panel->versionField()->text(), QStringLiteral("3.0.1 (9-1)"));
    EXPECT_EQ(panel->copyrightField()->text(), QStringLiteral("(c) Test"));
    EXPECT_EQ(panel->backgroundImage()->pixmap().toImage().pixelColor(0, 0), QColor(Qt::darkGreen));

    // Only the second bundle differs from the call above, so the emptied texts show that they
    // depend on that argument. The fields must be cleared, not left with the earlier values.
    controller.takeInfoFrom(other, none);
    EXPECT_EQ(panel->versionField()->text(), QString());
    EXPECT_EQ(panel->copyrightField()->text(), QString());
}

// Runs each input against a controller and panel of its own, since an input that ends the run
// would leave nothing for the next. The middle button is the exception that must leave the panel
// running.
TEST_F(AboutPanelTest, AnyClickOrKeyOnThePanelEndsItsRun)
{
    enum class Input { LeftClick, RightClick, MiddleClick, Key, Close };
    struct Case
    {
        const char *what;
        Input input;
        std::optional<int> code; // nullopt: still running
    };
    const Case cases[] = {
        {"left click", Input::LeftClick, AboutPanelController::kStoppedByEvent},
        {"right click", Input::RightClick, AboutPanelController::kStoppedByEvent},
        {"middle click", Input::MiddleClick, std::nullopt},
        {"a key", Input::Key, AboutPanelController::kStoppedByEvent},
        {"closing", Input::Close, AboutPanelController::kStoppedByClose},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        AboutPanelController controller;
        installPanel(controller);
        // Starts empty so that a run that has not ended differs from one that ended with any code.
        std::optional<int> code;
        controller.open([&](int ended) { code = ended; });
        auto *panel = qobject_cast<AboutPanel *>(controller.window());
        ASSERT_NE(panel, nullptr);
        // Clicks land on the texts as well as on the bare background.
        const QPoint onText = panel->versionField()->mapTo(panel, panel->versionField()->rect().center());
        // Events are delivered straight to the panel, and the handling is finished when the call
        // returns, so the results can be checked without waiting.
        switch (test.input) {
        case Input::LeftClick: QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, onText); break;
        case Input::RightClick: QTest::mouseClick(panel, Qt::RightButton, Qt::NoModifier, onText); break;
        case Input::MiddleClick: QTest::mouseClick(panel, Qt::MiddleButton, Qt::NoModifier, onText); break;
        case Input::Key: QTest::keyClick(panel, Qt::Key_A); break;
        case Input::Close: panel->close(); break;
        }
        EXPECT_EQ(code, test.code);
        // The panel must be hidden exactly when a code is expected: after the middle click it is
        // still visible, after the other four it is not.
        EXPECT_EQ(panel->isVisible(), !test.code.has_value());
    }
}

// Goes through the blocking showModal twice, to show that the second showing works after the first
// and that neither leaves a panel behind.
TEST_F(AboutPanelTest, EachShowingMakesAFreshPanelAndLetsItGo)
{
    for (int showing = 0; showing < 2; ++showing) {
        // Queued before showModal because that call does not return until the panel ends; the
        // timer fires once events are served, when the panel is up, and its key press ends the
        // run.
        QTimer::singleShot(0, qApp, [] {
            if (AboutPanel *panel = shownPanel())
                QTest::keyClick(panel, Qt::Key_Space);
        });
        EXPECT_EQ(AboutPanel::showModal(), AboutPanelController::kStoppedByEvent);
        EXPECT_EQ(shownPanel(), nullptr);
    }
    // Counts hidden panels too, which shownPanel would pass over, so a panel that was only hidden
    // and never deleted fails here.
    int panels = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        panels += qobject_cast<AboutPanel *>(widget) != nullptr;
    EXPECT_EQ(panels, 0) << "every panel is gone with its showing";
}

} // namespace
