#include "Common/ui/WindowHost.h"

#include "Common/WindowProperty.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>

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
    window->show();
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
