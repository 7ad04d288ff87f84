// The progress window follows the queue's window state (offscreen widgets).

#include "Lobpress/jobs/ProgressWinController.h"
#include "Lobpress/ui/ProgressWindow.h"

#include "LayoutChecks.h"
#include "platform/Alert.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Puts a progress window on a queue controller and plays the running task's part by calling the
// controller directly, with no thread or job involved. Each call changes the controller's window
// state, and the tests then read the widgets to see that they followed. The other direction is
// covered by pressing the window's Cancel button, which makes the controller ask its question.
TEST(ProgressWindow, ShowsWhatTheRunningTaskReports)
{
    ProgressWinController controller;
    ProgressWindow window(controller);
    EXPECT_FALSE(window.isVisible());

    controller.notifyJobState(JobState::ShowWindow); // the task's first step
    EXPECT_TRUE(window.isVisible());
    controller.setCaption(QStringLiteral("Sending to host"), CaptionSlot::Title);
    // Sent as a whole path; the field shows only its last part.
    controller.setCaption(QStringLiteral("/docs/report.pdf"), CaptionSlot::FileName);
    controller.setCaption(QStringLiteral("1 KB/2 KB"), CaptionSlot::Size);
    controller.setCaption(QStringLiteral("Working"), CaptionSlot::Status);
    // A slot outside the known ones: the checks below show that no title or field has taken over
    // its text.
    controller.setCaption(QStringLiteral("ignored"), CaptionSlot(4));
    controller.setProgressIndeterminate(false);
    controller.setProgressMax(200);
    controller.setProgress(50);

    EXPECT_EQ(window.windowTitle(), QStringLiteral("Sending to host"));
    EXPECT_EQ(window.fileNameField()->text(), QStringLiteral("report.pdf"));
    EXPECT_EQ(window.sizeField()->text(), QStringLiteral("1 KB/2 KB"));
    EXPECT_EQ(window.statusField()->text(), QStringLiteral("Working"));
    const QProgressBar *bar = window.progressBar();
    // Compares the share, not the numbers, as the bar may use units of its own: 50 of 200 is a
    // quarter.
    EXPECT_EQ(bar->value() * 4, bar->maximum()) << "a quarter of the way";
    EXPECT_EQ(window.cancelButton()->text(), controller.cancelTitle());
    EXPECT_TRUE(window.grab().save(QStringLiteral(LOBPRESS_BINARY_DIR "/ProgressWindow.png")));

    controller.setProgressIndeterminate(true);
    controller.setProgressAnimation(true);
    // A Qt progress bar whose minimum and maximum are both 0 shows a busy indicator.
    EXPECT_EQ(bar->maximum(), 0) << "busy indicator";
}

// Each caption's title is the job text and names its field; a long document name
// leaves every part of the window room of its own.
TEST(ProgressWindow, CaptionsAreTitledByTheJobTextsAndLaidOutClean)
{
    ProgressWinController controller;
    ProgressWindow window(controller);
    controller.notifyJobState(JobState::ShowWindow);
    controller.setCaption(QStringLiteral("/docs/quarterly report for the regional sales meeting.pdf"),
                          CaptionSlot::FileName);
    controller.setCaption(QStringLiteral("12 MB/40 MB"), CaptionSlot::Size);
    controller.setCaption(QStringLiteral("Sending"), CaptionSlot::Status);
    ASSERT_TRUE(window.isVisible());

    // The titles come from the controller, so the window has to show exactly the texts the queue
    // hands out.
    const std::pair<const QLabel *, QString> captions[] = {
        {window.fileNameField(), controller.titleFileName()},
        {window.sizeField(), controller.titleSize()},
        {window.statusField(), controller.titleStatus()},
    };
    const QList<QLabel *> labels = window.findChildren<QLabel *>();
    for (const auto &[field, title] : captions) {
        // Finds the title through its buddy link, not its position. The field is captured by a
        // copy of its own because a structured binding cannot be captured directly before C++20.
        const auto titled = std::find_if(labels.begin(), labels.end(),
                                         [field = field](const QLabel *label) { return label->buddy() == field; });
        // Fatal, since the iterator is dereferenced next.
        ASSERT_NE(titled, labels.end()) << title.toStdString();
        EXPECT_EQ((*titled)->text(), title);
        EXPECT_FALSE(title.isEmpty());
    }
    layoutcheck::expectCleanLayout(&window, layoutcheck::shownChildren(&window));
}

TEST(ProgressWindow, CancelButtonAsksAbortOrContinue)
{
    ProgressWinController controller;
    ProgressWindow window(controller);
    platform::ScriptedAlertPresenter alerts;
    // Queued before the click, because click() runs the whole question before it returns.
    alerts.queueAnswer(platform::AlertFirstButtonReturn);
    window.cancelButton()->click();
    ASSERT_EQ(alerts.requests().size(), 1u);
    EXPECT_EQ(alerts.requests().front().buttons.size(), 2);
    EXPECT_FALSE(window.cancelButton()->isEnabled()) << "Abort disables the button";
}

} // namespace
