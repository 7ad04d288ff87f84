// The loading-progress window: "Please wait...", a bar stepped once per pane
// through the plug-in host's LoadingProgress seam and drawn at once, driven
// through the real window (SimpleProgressWindow) on the offscreen platform.

#include "Lobpress/window/SimpleProgressWinController.h"
#include "Lobpress/window/ui/SimpleProgressWindow.h"

#include <QDir>
#include <QProgressBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Exercises the progress controller together with its real window, which the fixture's factory
// supplies. The tests follow the window from not loaded, through loaded but hidden, to shown,
// stepped and closed. Steps go partly through the LoadingProgress base reference, and results are
// read back from the bar itself.
const QString kRenders = QStringLiteral(LOBPRESS_BINARY_DIR "/tests/window/renders");

/// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false passes the event on, so the bar still paints while being counted.
        return false;
    }
};

class SimpleProgressTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Only registers how to build the window; the first setMaxValue or showWindow triggers the
        // building.
        controller.setWindowFactory([this] { return std::make_unique<SimpleProgressWindow>(controller); });
    }
    // Null until the window is loaded, so tests assert on it before dereferencing.
    SimpleProgressWindow *window() const { return qobject_cast<SimpleProgressWindow *>(controller.window()); }

    SimpleProgressWinController controller;
};

TEST_F(SimpleProgressTest, StepsBeforeTheWindowWasEverLoadedDoNothing)
{
    lobpress::LoadingProgress &progress = controller; // as the plug-in host holds it
    progress.incrementValue(1.0);
    controller.close();
    EXPECT_FALSE(controller.isWindowLoaded());
    EXPECT_EQ(window(), nullptr);

    controller.setMaxValue(34.0);
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(controller.windowState().value, 0.0) << "the early step left no trace";
    EXPECT_FALSE(window()->isVisible()) << "loaded, not shown";
}

TEST_F(SimpleProgressTest, ShowsPleaseWaitAndDrawsEachStepAtOnce)
{
    controller.setMaxValue(4.0);
    controller.showWindow();
    SimpleProgressWindow *shown = window();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("Please wait..."));
    QProgressBar *bar = shown->progressBar();
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->value(), 0);

    PaintCounter counter;
    bar->installEventFilter(&counter);
    lobpress::LoadingProgress &progress = controller;
    for (int pane = 0; pane < 3; ++pane) {
        // Nothing in this loop runs the event loop, so a higher count means incrementValue painted
        // synchronously; a queued update() would leave it unchanged.
        const int before = counter.paints;
        progress.incrementValue(1.0);
        EXPECT_GT(counter.paints, before) << "drawn without a pass of the event loop, step " << pane;
    }
    // Cross-multiplying avoids assuming the bar's integer scale: with a maximum of 100, a value of
    // 75 gives 300 on both sides.
    EXPECT_EQ(bar->value() * 4, bar->maximum() * 3) << "three of four panes";
    // Saving an image does not create missing folders; mkpath also succeeds when the folder
    // already exists.
    ASSERT_TRUE(QDir().mkpath(kRenders));
    EXPECT_TRUE(shown->grab().save(kRenders + QStringLiteral("/SimpleProgressWindow.png")));

    controller.setMaxValue(2.0);
    EXPECT_EQ(bar->value(), 0) << "a new maximum starts from zero";
    // A step of 5 against a maximum of 2 must stop at the bar's end.
    controller.incrementValue(5.0);
    EXPECT_EQ(bar->value(), bar->maximum()) << "never past the end";

    controller.close();
    EXPECT_FALSE(shown->isVisible());
}

TEST_F(SimpleProgressTest, ShownBeforeAnyMaximumTheBarIsBusy)
{
    controller.showWindow();
    ASSERT_NE(window(), nullptr);
    // QProgressBar shows a busy indicator when minimum and maximum are both 0.
    EXPECT_EQ(window()->progressBar()->maximum(), 0) << "a busy bar";
}

} // namespace
