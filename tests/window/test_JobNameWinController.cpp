// The job-name sheet: its modes, the escaped name it hands out, OK's length check,
// Cancel's backups and the report to its caller, driven through the real sheet
// (JobNameWindow) on the offscreen platform.

#include "Lobpress/window/JobNameWinController.h"
#include "Lobpress/window/ui/JobNameWindow.h"

#include "FieldTesting.h"
#include "platform/Alert.h"

#include "support/LayoutChecks.h"
#include "support/ScreenTesting.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Pictures of the sheet go into the build tree, whose path is compiled in as a string literal.
const QString kRenders = QStringLiteral(LOBPRESS_BINARY_DIR "/tests/window/renders");

// Drives one controller and its real sheet by mouse and keyboard, on a parent window that is
// already showing. The controller keeps its values and its sheet from one opening to the next, so
// loops in the tests must set or close what the pass before left.
class JobNameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The controller builds its sheet through this factory when it needs one, which is why a
        // test can also look at a controller that has no window yet.
        controller.setWindowFactory([this] { return std::make_unique<JobNameWindow>(controller); });
        parentWindow.resize(640, 420);
        parentWindow.setWindowTitle(QStringLiteral("Option window"));
        parentWindow.show();
    }

    /// Opens the sheet on parentWindow; OK's reports are counted.
    JobNameWindow *open(QObject *caller = nullptr)
    {
        // The report hands over the controller that was confirmed, and the caller reads mode and
        // name from it. Without a caller of its own, a test uses parentWindow.
        controller.showSheet(caller ? caller : &parentWindow, [this](JobNameWinController &reporter) {
            EXPECT_EQ(&reporter, &controller);
            ++reports;
        });
        // Null if the controller has no window or one of another type; the tests that inspect the
        // sheet closely assert on it first.
        return qobject_cast<JobNameWindow *>(controller.window());
    }

    /// Clicks a radio row on its button (a row is wider than what takes clicks).
    static void chooseMode(JobNameWindow *sheet, int tag)
    {
        QRadioButton *radio = sheet->radioWithTag(tag);
        // Half the height in both directions stays near the left end: on a row 20 pixels high the
        // click lands at (10, 10), however wide the row is.
        QTest::mouseClick(radio, Qt::LeftButton, Qt::NoModifier, QPoint(radio->height() / 2, radio->height() / 2));
    }

    // Replaces the text by keystrokes, as a user would. The sheet has to be in Input mode, because
    // Auto disables the field.
    void typeName(JobNameWindow *sheet, const QString &text)
    {
        QLineEdit *field = sheet->jobNameEdit();
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        fieldtest::typeText(field, text);
    }

    JobNameWinController controller;
    QWidget parentWindow;
    platform::ScriptedAlertPresenter alerts;
    int reports = 0;
};

// The getters have to answer without a sheet to read from, and restoring two absent values must
// not create one.
TEST_F(JobNameTest, BeforeItIsLoadedTheSheetAnswersEmptyNamesAndAuto)
{
    JobNameWinController unloaded;
    unloaded.restoreValues(std::nullopt, std::nullopt);
    EXPECT_FALSE(unloaded.isWindowLoaded()) << "nothing to restore loads nothing";
    EXPECT_EQ(unloaded.jobName(), QString());
    EXPECT_EQ(unloaded.escapedJobName(), QString());
    EXPECT_EQ(unloaded.specificJobName(), JobNameWinController::kAuto);
}

TEST_F(JobNameTest, OpensWindowModalOnTheCallersWindowWithItsTexts)
{
    // The caller is a headless controller that names its view, as the option window's does.
    QObject optionWindowController;
    // The caller is no widget, so the controller has to find the window to attach to through this
    // property. The value is stored as a QObject pointer, the type it is set with here.
    optionWindowController.setProperty(lobpress::kWindowProperty, QVariant::fromValue<QObject *>(&parentWindow));
    JobNameWindow *sheet = open(&optionWindowController);
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->parentWidget(), &parentWindow);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Job Name"));
    EXPECT_EQ(sheet->caption()->text(), QStringLiteral("Job name:"));
    EXPECT_EQ(sheet->jobNameEdit()->placeholderText(), QStringLiteral("Up to 255 characters"));
    EXPECT_TRUE(sheet->radioWithTag(JobNameWinController::AutoTag)->isChecked()) << "a fresh sheet is Auto";
    EXPECT_FALSE(sheet->jobNameEdit()->isEnabled());
    // Each radio carries the mode string it stands for, which ties the button's tag to the value
    // that specificJobName() returns.
    EXPECT_EQ(sheet->radioWithTag(JobNameWinController::InputTag)->property("representedObject"),
              JobNameWinController::kInput);

    chooseMode(sheet, JobNameWinController::InputTag);
    EXPECT_TRUE(sheet->jobNameEdit()->isEnabled());
    EXPECT_TRUE(sheet->caption()->isEnabled());
    typeName(sheet, QStringLiteral("Quarterly report"));
    // Saving a picture does not create missing folders.
    ASSERT_TRUE(QDir().mkpath(kRenders));
    EXPECT_TRUE(sheet->grab().save(kRenders + QStringLiteral("/JobNameSheet.png")));
}

TEST_F(JobNameTest, UsableOnTheSmallAndTheLargeScreen)
{
    for (const QSize size : {testenv::kSmallScreen, testenv::kLargeScreen}) {
        const QString name = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        SCOPED_TRACE(name.toStdString());
        // The option window it opens on stands at the screen's corner.
        QWidget optionWindow;
        testenv::showOnScreen(optionWindow, size, QSize(640, 420));
        JobNameWindow *sheet = open(&optionWindow);
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
        EXPECT_GT(layoutcheck::expectSheetUsableOnItsWindowsScreen(sheet, &optionWindow), 4);
        ASSERT_TRUE(QDir().mkpath(kRenders));
        EXPECT_TRUE(sheet->grab().save(kRenders + QStringLiteral("/JobNameSheet-") + name + ".png"));
        QTest::keyClick(sheet, Qt::Key_Escape);
        EXPECT_FALSE(sheet->isVisible());
        // The sheet outlives the window it was on, for the next to show it.
        sheet->setParent(nullptr);
    }
}

// The controller keeps the name as typed and escapes it on request. Each of the two quotes gains a
// backslash, so the 8 characters typed become 10.
TEST_F(JobNameTest, OkReportsTheControllerWithTheNameInItsEscapedForm)
{
    JobNameWindow *sheet = open();
    chooseMode(sheet, JobNameWinController::InputTag);
    typeName(sheet, QStringLiteral("say \"hi\""));
    QTest::mouseClick(sheet->okButton(), Qt::LeftButton);

    EXPECT_EQ(reports, 1);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(controller.specificJobName(), JobNameWinController::kInput);
    EXPECT_EQ(controller.jobName(), QStringLiteral("say \"hi\""));
    EXPECT_EQ(controller.escapedJobName(), QStringLiteral("say \\\"hi\\\""));
}

// The length rule covers 1 to 255 characters and applies in Input mode alone: Auto passes with an
// empty name and with 300 characters. The cases at 255 and 256 pin down the upper end.
TEST_F(JobNameTest, OkChecksTheLengthOfATypedNameOnly)
{
    struct Case
    {
        const char *what;
        QString mode;
        QString escapedName;
        bool accepted;
    };
    const Case cases[] = {
        {"Auto with an empty name", JobNameWinController::kAuto, QString(), true},
        {"Auto with an over-long name", JobNameWinController::kAuto, QString(300, QLatin1Char('a')), true},
        {"Input with an empty name", JobNameWinController::kInput, QString(), false},
        {"Input with 255 characters", JobNameWinController::kInput, QString(255, QLatin1Char('a')), true},
        {"Input with 256 characters", JobNameWinController::kInput, QString(256, QLatin1Char('a')), false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        alerts.clear();
        reports = 0;
        // Sets both values in every pass, since the controller still holds those of the case
        // before.
        controller.restoreValues(test.mode, test.escapedName);
        JobNameWindow *sheet = open();
        QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
        EXPECT_EQ(reports, test.accepted ? 1 : 0);
        EXPECT_EQ(sheet->isVisible(), !test.accepted) << "a refused name keeps the sheet open";
        ASSERT_EQ(alerts.requests().size(), test.accepted ? 0u : 1u);
        if (!test.accepted) {
            const platform::AlertRequest &alert = alerts.requests().front();
            // The whole message stands in the informative text; the headline stays empty.
            EXPECT_EQ(alert.messageText, QString());
            EXPECT_EQ(alert.informativeText, QStringLiteral("Enter a job name of 1 to 255 characters."));
            EXPECT_EQ(alert.buttons, QStringList{QStringLiteral("OK")});
            EXPECT_TRUE(alert.sheet);
            EXPECT_EQ(alert.window, sheet);
            // A refused sheet is still open and would be in the way of the next case.
            QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        }
    }
}

// Opening takes a backup of the mode and name, and Cancel puts both back into the controller and
// the widgets.
TEST_F(JobNameTest, CancelPutsBackTheNameAndModeItOpenedWithAndReportsNothing)
{
    // Has to come before open(), so that Input and "Draft" are what the sheet backs up.
    controller.restoreValues(JobNameWinController::kInput, QStringLiteral("Draft"));
    JobNameWindow *sheet = open();
    // Typed before the switch to Auto, which disables the field.
    typeName(sheet, QStringLiteral("Final"));
    chooseMode(sheet, JobNameWinController::AutoTag);
    EXPECT_FALSE(sheet->jobNameEdit()->isEnabled());

    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(reports, 0);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(controller.specificJobName(), JobNameWinController::kInput);
    EXPECT_EQ(controller.jobName(), QStringLiteral("Draft"));
    EXPECT_EQ(sheet->jobNameEdit()->text(), QStringLiteral("Draft"));
    EXPECT_TRUE(sheet->jobNameEdit()->isEnabled()) << "the field follows the mode it went back to";

    // Escape cancels as well.
    open();
    typeName(sheet, QStringLiteral("Other"));
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(controller.jobName(), QStringLiteral("Draft"));
    EXPECT_EQ(reports, 0);
}

// An absent value leaves that part as it was, so the cases build on one another and their order
// matters.
TEST_F(JobNameTest, RestoredValuesShowPlainAndAnUnknownModeChangesNothing)
{
    struct Case
    {
        std::optional<QString> mode;
        std::optional<QString> escapedName;
        QString expectedMode;
        QString shown;
    };
    // The second case keeps mode and name from the first, as "Bogus" is no known mode. The third
    // changes the name alone: a backslash followed by n turns into a line break, giving "line" and
    // "one" on two lines. The last switches to Auto and keeps that name.
    const Case cases[] = {
        {JobNameWinController::kInput, QStringLiteral("a \\\"b\\\""), JobNameWinController::kInput,
         QStringLiteral("a \"b\"")},
        {QStringLiteral("Bogus"), std::nullopt, JobNameWinController::kInput, QStringLiteral("a \"b\"")},
        {std::nullopt, QStringLiteral("line\\none"), JobNameWinController::kInput, QStringLiteral("line\none")},
        {JobNameWinController::kAuto, std::nullopt, JobNameWinController::kAuto, QStringLiteral("line\none")},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.shown.toStdString());
        controller.restoreValues(test.mode, test.escapedName);
        EXPECT_EQ(controller.specificJobName(), test.expectedMode);
        EXPECT_EQ(controller.jobName(), test.shown);
        // Restoring a real value is enough to have a sheet to look at; this test never opens it.
        const auto *sheet = qobject_cast<JobNameWindow *>(controller.window());
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->jobNameEdit()->text(), test.shown);
        EXPECT_EQ(sheet->jobNameEdit()->isEnabled(), test.expectedMode == JobNameWinController::kInput);
    }
}

// The sheet can outlive whoever opened it. OK must then close it without running the callback.
TEST_F(JobNameTest, ACallerThatHasGoneIsNotCalledBack)
{
    auto caller = std::make_unique<QObject>();
    open(caller.get());
    caller.reset();
    // The controller is fresh and so in Auto, where no length check can refuse OK. The missing
    // report is therefore due to the caller being gone.
    controller.sheetOk();
    EXPECT_EQ(reports, 0);
    EXPECT_FALSE(controller.windowState().sheetVisible);
}

} // namespace
