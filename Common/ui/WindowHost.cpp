#include "Common/ui/WindowHost.h"

#include "Common/WindowProperty.h"

#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QVariant>
#include <QWidget>

#include <algorithm>

QWidget *windowForSheetParent(QObject *caller)
{
    if (!caller)
        return nullptr;
    if (auto *widget = qobject_cast<QWidget *>(caller))
        return widget->window();
    if (auto *view = qobject_cast<QWidget *>(caller->property(lobpress::kWindowProperty).value<QObject *>()))
        return view->window();
    return nullptr;
}

namespace {

/// What a desktop's decorations are taken to add around a window that has not been
/// shown yet (the platform tells its frame only then): a title bar and thin borders.
constexpr QMargins kUnknownFrame(4, 32, 4, 4);

/// Whether a window manager places new windows (not so on the platforms that draw
/// into memory only).
bool desktopPlacesWindows()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

} // namespace

void keepOnScreen(QWidget *window)
{
    if (!window)
        return;
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const auto frameOf = [window] {
        const QRect frame = window->frameGeometry();
        return frame == window->geometry() && !window->isVisible() ? frame.marginsAdded(kUnknownFrame) : frame;
    };
    const QRect inside = window->geometry();
    const QSize frameExtra = frameOf().size() - inside.size();
    const QSize room = area.size() - frameExtra;
    if (inside.width() > room.width() || inside.height() > room.height())
        window->resize(inside.size().boundedTo(room).expandedTo(window->minimumSize()));
    // A window nobody has placed is placed by the desktop, as every new window is:
    // moving it by the place Qt first gave it would pin it to the screen's corner.
    // Platforms without a desktop to place windows keep it on screen themselves.
    if (!window->testAttribute(Qt::WA_Moved) && desktopPlacesWindows())
        return;
    // Moved by the frame it has: before the window shows, by its inside (the frame
    // is only assumed for its size), and again once the frame is known.
    const QRect wanted = window->frameGeometry();
    const int x = std::clamp(wanted.left(), area.left(), std::max(area.left(), area.right() + 1 - wanted.width()));
    const int y = std::clamp(wanted.top(), area.top(), std::max(area.top(), area.bottom() + 1 - wanted.height()));
    if (x != wanted.left() || y != wanted.top())
        window->move(window->pos() + QPoint(x - wanted.left(), y - wanted.top()));
}

void centerWindow(QWidget *window, const QWidget *over)
{
    if (!window)
        return;
    QRect area;
    // A window centred on another shows on that one's screen.
    if (over && over->screen() && !window->isVisible())
        window->setScreen(over->screen());
    if (over && over->isVisible())
        area = over->frameGeometry();
    else if (const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // A window shown for the first time takes its laid-out size only as it shows:
    // centred at its size before that, it would hang off to the right and below.
    if (!window->isVisible() && !window->testAttribute(Qt::WA_Resized))
        window->adjustSize();
    if (area.isValid())
        window->move(area.center() - window->rect().center());
    // A window wider than the one it is centred on must not hang off the screen's edge.
    keepOnScreen(window);
}

void showOrHide(QWidget *window, bool visible, const std::function<void()> &prepare)
{
    if (!window || visible == window->isVisible())
        return;
    if (!visible) {
        window->hide();
        return;
    }
    if (prepare)
        prepare();
    keepOnScreen(window);
    window->show();
    // Its frame is known now.
    keepOnScreen(window);
    window->raise();
    window->activateWindow();
}

void showOrHideSheet(QWidget *sheet, bool visible, QObject *caller)
{
    if (!sheet || visible == sheet->isVisible())
        return;
    if (!visible) {
        sheet->hide();
        return;
    }
    QWidget *host = windowForSheetParent(caller);
    if (host && sheet->parentWidget() != host)
        sheet->setParent(host, sheet->windowFlags() | Qt::Dialog);
    sheet->setWindowModality(host ? Qt::WindowModal : Qt::ApplicationModal);
    centerWindow(sheet, host);
    showOrHide(sheet, true);
}
