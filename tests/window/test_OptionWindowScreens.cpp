// The option window with the product's panes on the screens users have: on a
// 1024x768 screen every control is reachable (a pane taller than its room scrolls,
// the buttons stay in view), and on a 1920x1080 screen it opens at its natural size
// with every pane whole, where the desktop puts new windows. Pictures:
// tests/window/renders/OptionWindow-<width>x<height>.png under the build folder.

#include "Lobpress/plugins/PanePlugInMgr.h"
#include "Lobpress/plugins/ui/PanePlugInControls.h"
#include "Lobpress/window/FavoriteWindowController.h"
#include "Lobpress/window/OptionWinController.h"
#include "Lobpress/window/ui/FavoriteWindow.h"
#include "Lobpress/window/ui/OptionWindow.h"
#include "Lobpress/window/ui/SmallWindows.h"
#include "support/LayoutChecks.h"
#include "support/ScreenTesting.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

using lobpress::window::OptionWinController;
using lobpress::window::OptionWindow;

const QString kRenders = QStringLiteral(LOBPRESS_BINARY_DIR "/tests/window/renders");

class OptionWindowScreens : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // As the program starts: the panes' control builder, the small windows, the
        // option window, then the product's bundles.
        lobpress::plugins::PanePlugInControls::installInSharedHost();
        installSmallWindows();
        installFavoriteWindow();
        controller = &lobpress::window::installOptionWindow();
        ASSERT_TRUE(host().loadPlugIns());
        ASSERT_FALSE(host().paneNames().isEmpty());
        // A window of this test's own, never shown before, so that each test sees the
        // window's first opening (the program's own stays hidden).
        window = std::make_unique<OptionWindow>(*controller);
    }

    void TearDown() override
    {
        if (controller && controller->isShown())
            controller->cancelButton();
        // The panes' views are their plug-ins' own: they outlive this window, for
        // the next one to show.
        if (window) {
            while (window->tabView()->count() > 0) {
                QWidget *page = window->tabView()->widget(0);
                window->tabView()->removeTab(0);
                page->setParent(nullptr);
            }
        }
        window.reset();
    }

    static lobpress::plugins::PanePlugInMgr &host() { return lobpress::plugins::PanePlugInMgr::sharedInstance(); }

    /// Opens the window for one document on the screen of that size.
    void openOn(QSize screenSize)
    {
        QScreen *screen = testenv::screenSized(screenSize);
        ASSERT_TRUE(screen) << "the test platform has no such screen";
        testenv::openOn(window.get(), screen);
        const QString document = testenv::freshDirectory(QStringLiteral("screens")) + QStringLiteral("/a.pdf");
        ASSERT_TRUE(testenv::writeFile(document, "%PDF-1.4\n%%EOF\n"));
        QStringList collected{document};
        controller->startToShowWindow(collected);
        ASSERT_TRUE(window->isVisible());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QApplication::processEvents();
        ASSERT_EQ(window->screen(), screen);
    }

    QScrollArea *pane(int tab) const { return qobject_cast<QScrollArea *>(window->tabView()->widget(tab)); }

    void render(const QSize &screen)
    {
        QDir().mkpath(kRenders);
        EXPECT_TRUE(window->grab().save(
            kRenders + QStringLiteral("/OptionWindow-%1x%2.png").arg(screen.width()).arg(screen.height())));
    }

    OptionWinController *controller = nullptr;
    std::unique_ptr<OptionWindow> window;
};

TEST_F(OptionWindowScreens, OnASmallScreenEveryControlIsReachableAndTheButtonsStayInView)
{
    openOn(testenv::kSmallScreen);
    EXPECT_EQ(window->pos(), window->screen()->availableGeometry().topLeft()) << "where it was put";
    const QSize room = window->screen()->availableGeometry().size();
    EXPECT_LE(window->frameGeometry().height(), room.height());
    EXPECT_LE(window->frameGeometry().width(), room.width());
    EXPECT_LT(window->height(), window->sizeHint().height()) << "the product's panes are taller than this screen";

    bool someScrolls = false;
    for (int tab = 0; tab < window->tabView()->count(); ++tab) {
        SCOPED_TRACE(window->tabView()->tabText(tab).toStdString());
        window->tabView()->setCurrentIndex(tab);
        QApplication::processEvents();
        ASSERT_TRUE(pane(tab)) << "each product pane shows in a scroll area";
        someScrolls = someScrolls || pane(tab)->verticalScrollBar()->isVisible();
        EXPECT_GT(layoutcheck::expectReachableOnItsScreen(window.get()), 20);
    }
    EXPECT_TRUE(someScrolls) << "a pane taller than its room scrolls";
    // The bottom row in view whichever pane shows.
    for (QPushButton *button : {window->jobNameButton(), window->printOrderButton(), window->saveSettingsButton(),
                                window->cancelButton(), window->printButton()}) {
        const QRect inWindow(button->mapTo(window.get(), QPoint(0, 0)), button->size());
        EXPECT_TRUE(window->rect().contains(inWindow)) << button->text().toStdString();
    }
    window->tabView()->setCurrentIndex(0);
    render(testenv::kSmallScreen);
}

TEST_F(OptionWindowScreens, OnALargeScreenItOpensAtItsNaturalSizeWithEveryPaneWhole)
{
    openOn(testenv::kLargeScreen);
    EXPECT_EQ(window->pos(), window->screen()->availableGeometry().topLeft()) << "where it was put";
    EXPECT_EQ(window->size(), window->sizeHint()) << "its natural size: the screen has room for it";
    // Every tab's text whole, and the tab view across the window, not squeezed into
    // a part of it.
    const QTabWidget *tabs = window->tabView();
    EXPECT_GE(tabs->tabBar()->width(), tabs->tabBar()->sizeHint().width());
    EXPECT_GT(tabs->width(), window->width() * 9 / 10);
    for (int tab = 0; tab < tabs->count(); ++tab) {
        SCOPED_TRACE(tabs->tabText(tab).toStdString());
        window->tabView()->setCurrentIndex(tab);
        QApplication::processEvents();
        ASSERT_TRUE(pane(tab));
        EXPECT_FALSE(pane(tab)->verticalScrollBar()->isVisible()) << "the pane shows whole";
        EXPECT_FALSE(pane(tab)->horizontalScrollBar()->isVisible()) << "the pane shows whole";
        layoutcheck::expectReachableOnItsScreen(window.get());
    }
    window->tabView()->setCurrentIndex(0);
    render(testenv::kLargeScreen);
}

} // namespace
