#pragma once
// The keyboard habits of a desktop window for windows that are plain widgets (a
// QDialog has its own): Return and Enter press the default button, Escape presses
// the cancel button (or closes), Ctrl+W closes, and Ctrl+Tab / Ctrl+PgDown (with
// Shift, Ctrl+PgUp) turn the pages of a tab widget from anywhere in the window.
// A control that uses the key itself (a text editor, an open popup) keeps it. Return
// presses the button drawn as the default even where another button has the focus
// (Space presses that one); only without a usable default does a focused button
// take Return.

#include <functional>

class QPushButton;
class QTabWidget;
class QWidget;

struct WindowKeys
{
    /// Pressed by Return and Enter when enabled; drawn as the default button.
    QPushButton *defaultButton = nullptr;
    /// Pressed by Escape when enabled.
    QPushButton *cancelButton = nullptr;
    /// What Ctrl+W does, and Escape when there is no cancel button.
    std::function<void()> close;
    /// The pages Ctrl+Tab and Ctrl+PgDown turn.
    QTabWidget *tabs = nullptr;
};

/// Gives `window` these habits for as long as it lives.
void installWindowKeys(QWidget *window, const WindowKeys &keys);
