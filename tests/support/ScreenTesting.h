#pragma once
// Screens of the sizes users have, for a window to be tried on: the test programs'
// offscreen platform has them besides its own 800x600 screen (TestMain.cpp), each
// at the origin of its own desktop, so that a window moves to one only when told.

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

/// The offscreen platform's configuration: its own screen, then the two above.
inline QByteArray offscreenScreensConfiguration()
{
    QByteArray screens;
    const auto add = [&screens](const char *name, QSize size) {
        if (!screens.isEmpty())
            screens += ',';
        screens += QStringLiteral(R"({"name": "%1", "x": 0, "y": 0, "width": %2, "height": %3, )"
                                  R"("logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1})")
                       .arg(QLatin1String(name))
                       .arg(size.width())
                       .arg(size.height())
                       .toUtf8();
    };
    add("Offscreen", QSize(800, 600));
    add("Small", kSmallScreen);
    add("Large", kLargeScreen);
    return R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": true, "screens": [)" + screens + "]}";
}

/// The test screen of that size; null when the platform has none.
inline QScreen *screenSized(QSize size)
{
    for (QScreen *screen : QGuiApplication::screens())
        if (screen->size() == size)
            return screen;
    return nullptr;
}

/// Puts a top-level window that has not shown yet onto `screen`, where the desktop
/// would place it (its top-left corner; the offscreen platform has no desktop).
inline void openOn(QWidget *window, QScreen *screen)
{
    window->setScreen(screen);
}

} // namespace testenv
