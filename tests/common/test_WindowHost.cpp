// Where windows show: whole on the available area of their screen (the offscreen
// platform's screens), moved back from any edge when the program placed them,
// left to the desktop when nobody did, and shrunk when larger than the screen.

#include "Common/ui/WindowHost.h"
#include "support/ScreenTesting.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

TEST(WindowHost, AShownWindowLiesWholeOnItsScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const struct
    {
        const char *name;
        QRect placed;
        QRect expected;
    } cases[] = {
        {"inside stays", QRect(area.topLeft() + QPoint(10, 20), QSize(200, 100)),
         QRect(area.topLeft() + QPoint(10, 20), QSize(200, 100))},
        {"below the bottom edge", QRect(area.left() + 30, area.bottom() - 50, 300, 200),
         QRect(area.left() + 30, area.bottom() + 1 - 200, 300, 200)},
        {"beyond the right edge and above the top", QRect(area.right() - 10, area.top() - 40, 100, 100),
         QRect(area.right() + 1 - 100, area.top(), 100, 100)},
        {"larger than the screen", QRect(area.left() - 5, area.top() + 5, area.width() + 100, area.height() + 50),
         area},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.setGeometry(c.placed);
        showOrHide(&window, true);
        // Frame included: the platform adds it once the window shows.
        EXPECT_TRUE(area.contains(window.frameGeometry()));
        EXPECT_LE(window.width(), c.expected.width());
        EXPECT_LE(window.height(), c.expected.height());
        if (c.placed == c.expected) {
            EXPECT_EQ(window.geometry(), c.placed);
        }
    }
}

TEST(WindowHost, AWindowNobodyPlacedIsLeftToTheDesktopAndShrunkToItsScreen)
{
    // The desktop puts a new window where it puts new windows; moving it before it
    // shows would pin it where Qt first put it, the screen's corner.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.resize(area.width() + 100, area.height() + 100);
    ASSERT_FALSE(window.testAttribute(Qt::WA_Moved));
    // Not moved before it shows (a desktop would place it); shrunk, and (the test
    // platform has no desktop to place it) whole on the screen.
    const std::function<void()> notMovedYet = [&window] { EXPECT_FALSE(window.testAttribute(Qt::WA_Moved)); };
    showOrHide(&window, true, notMovedYet);
    EXPECT_LE(window.frameGeometry().width(), area.width());
    EXPECT_LE(window.frameGeometry().height(), area.height());
    EXPECT_TRUE(area.contains(window.frameGeometry()));
}

TEST(WindowHost, AWindowCentredOnAnotherTakesItsScreenAndStaysWhollyOnIt)
{
    // A sheet wider than the window it is centred on, which stands at the screen's
    // left edge.
    QScreen *screen = testenv::screenSized(testenv::kSmallScreen);
    ASSERT_TRUE(screen);
    QWidget host;
    testenv::openOn(&host, screen);
    host.resize(300, 200);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QWidget sheet;
    sheet.resize(700, 400);
    centerWindow(&sheet, &host);
    showOrHide(&sheet, true);
    EXPECT_EQ(sheet.screen(), screen);
    EXPECT_TRUE(screen->availableGeometry().contains(sheet.frameGeometry()))
        << sheet.frameGeometry().x() << ", " << sheet.frameGeometry().y();
}
