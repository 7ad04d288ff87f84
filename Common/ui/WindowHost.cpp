#include "Common/ui/WindowHost.h"

#include "Common/WindowProperty.h"

#include <QGuiApplication>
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

void centerWindow(QWidget *window, const QWidget *over)
{
    if (!window)
        return;
    QRect area;
    if (over && over->isVisible())
        area = over->frameGeometry();
    else if (const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        window->move(area.center() - window->rect().center());
}

void keepOnScreen(QWidget *window)
{
    if (!window)
        return;
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame is known once the window has been shown; before that it is the inside.
    const QRect inside = window->geometry();
    const QRect frame = window->frameGeometry();
    const QSize frameExtra = frame.size() - inside.size();
    const QSize room = area.size() - frameExtra;
    if (inside.width() > room.width() || inside.height() > room.height())
        window->resize(inside.size().boundedTo(room).expandedTo(window->minimumSize()));
    const QRect wanted = window->frameGeometry();
    const int x = std::clamp(wanted.left(), area.left(), std::max(area.left(), area.right() + 1 - wanted.width()));
    const int y = std::clamp(wanted.top(), area.top(), std::max(area.top(), area.bottom() + 1 - wanted.height()));
    if (x != wanted.left() || y != wanted.top())
        window->move(window->pos() + QPoint(x - wanted.left(), y - wanted.top()));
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
