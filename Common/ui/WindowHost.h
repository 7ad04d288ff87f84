#pragma once
// Where a sheet goes (the window of the caller it was handed), and how the views of
// headless window controllers show, hide and place their windows.

#include <QObject>
#include <functional>

class QWidget;

/// The top-level widget for a caller: a widget's own window, else the view a
/// controller names in lobpress::kWindowProperty, else null.
QWidget *windowForSheetParent(QObject *caller);
/// Centres a top-level widget on its screen (or on `over` when given), at the size it
/// will show at, and keeps it on its screen.
void centerWindow(QWidget *window, const QWidget *over = nullptr);
/// Shrinks a top-level window that is larger than the available area of its screen,
/// frame included (before it first shows, a usual frame is assumed), and moves one
/// that was placed (Qt::WA_Moved), or whose known frame hangs off, back inside that
/// area. A window never placed is otherwise left where the desktop puts new windows.
void keepOnScreen(QWidget *window);
/// Shows (raised and active) or hides a top-level window as its controller's state
/// says; `prepare` runs just before the window is shown, and the window is then kept
/// on its screen.
void showOrHide(QWidget *window, bool visible, const std::function<void()> &prepare = {});
/// Shows a sheet window-modal on the caller's window (application-modal when the
/// caller has none), centred on it, or hides it, as its controller's state says.
void showOrHideSheet(QWidget *sheet, bool visible, QObject *caller);
