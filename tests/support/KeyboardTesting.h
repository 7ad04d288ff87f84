#pragma once
// A window as a keyboard user meets it: the keys that close a window, and whether
// the Tab key reaches every control (the controls that take focus by Tab and can be
// used now, shown and enabled, that a round of Tab presses from the focused one
// never reaches).

#include <QApplication>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace testenv {

/// A key with its modifiers, named for the test's trace.
struct KeyPress
{
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

/// The keys that close a window that has a close: Escape and Ctrl+W.
inline constexpr KeyPress kCloseKeys[] = {{"Escape", Qt::Key_Escape, Qt::NoModifier},
                                          {"Ctrl+W", Qt::Key_W, Qt::ControlModifier}};

/// The object names (or class names) of the window's usable tab stops that Tab
/// never reaches, starting from the window's focused control.
inline QStringList controlsTabMisses(QWidget *window)
{
    QList<QWidget *> stops;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (widget->window() == window && widget->isVisible() && widget->isEnabled() && !widget->focusProxy()
            && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
            stops.append(widget);
    }
    QSet<QWidget *> reached;
    // Twice round at most: a control that holds on to Tab stops the round short.
    for (qsizetype i = 0; i < 2 * stops.size() + 2; ++i) {
        QWidget *focused = QApplication::focusWidget();
        if (!focused)
            break;
        reached.insert(focused);
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    QStringList missed;
    for (QWidget *stop : stops) {
        if (!reached.contains(stop))
            missed.append(stop->objectName().isEmpty() ? QString::fromLatin1(stop->metaObject()->className())
                                                       : stop->objectName());
    }
    return missed;
}

} // namespace testenv
