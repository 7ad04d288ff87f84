// Where windows show: whole on the available area of their screen (the offscreen
// platform's screen), moved back from any edge and shrunk when larger than it.

#include "Common/ui/WindowHost.h"

#include <QGuiApplication>
#include <QScreen>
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
