#pragma once
// Screens of the sizes users have, for a window to be tried on: the test programs'
// offscreen platform has them besides its own 800x600 screen (TestMain.cpp), far to
// its right, so that a window moves to one only when told (openOn).

#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>
#include <QSize>
#include <QString>
#include <QWidget>

namespace testenv {

/// The small screen every window must be usable on, and the common large one.
inline constexpr QSize kSmallScreen(1024, 768);
inline constexpr QSize kLargeScreen(1920, 1080);
/// Where they stand: far beyond any window on the platform's own screen.
inline constexpr int kSmallScreenX = 4000;
inline constexpr int kLargeScreenX = 6000;

/// The offscreen platform's configuration: its own screen, then the two above.
inline QByteArray offscreenScreensConfiguration()
{
    QByteArray screens;
    const auto add = [&screens](const char *name, int x, QSize size) {
        if (!screens.isEmpty())
            screens += ',';
        screens += QStringLiteral(R"({"name": "%1", "x": %2, "y": 0, "width": %3, "height": %4, )"
                                  R"("logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1})")
                       .arg(QLatin1String(name))
                       .arg(x)
                       .arg(size.width())
                       .arg(size.height())
                       .toUtf8();
    };
    add("Offscreen", 0, QSize(800, 600));
    add("Small", kSmallScreenX, kSmallScreen);
    add("Large", kLargeScreenX, kLargeScreen);
    return R"({"screens": [)" + screens + "]}";
}

/// The test screen of that size; null when the platform has none.
inline QScreen *screenSized(QSize size)
{
    for (QScreen *screen : QGuiApplication::screens())
        if (screen->size() == size)
            return screen;
    return nullptr;
}

/// Puts a top-level window that has not shown yet onto `screen`, at its top-left
/// corner, where a desktop may put a new window (the offscreen platform places
/// none: a window it is not told where to show stays on its own screen).
inline void openOn(QWidget *window, QScreen *screen)
{
    window->setScreen(screen);
    window->move(screen->availableGeometry().topLeft());
}

/// Shows `window` (the one a sheet is to open on) with `size` at the top-left corner
/// of the screen of `screenSize`.
inline void showOnScreen(QWidget &window, QSize screenSize, QSize size)
{
    openOn(&window, screenSized(screenSize));
    window.resize(size);
    window.show();
}

} // namespace testenv
