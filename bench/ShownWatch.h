#pragma once
// What the start-up benchmarks share on the product's side: the moment the option
// window first paints, written for the process that started the product to read
// (and, on request, the moment the product's main began).
// The time is the system-wide monotonic clock (CLOCK_MONOTONIC, as std::steady_clock
// and Python's time.monotonic_ns read it), so readings of two processes compare.
// It is read where the GTK reference (gtk_print_dialog.c) reads its own: the whole
// frame painted (the window and all its widgets, flushed to the display), then one
// X round trip, so that the X server has taken the frame in.
// After noting it the run is cancelled, as a user would, and a run started with
// documents then quits by itself.

#include "Lobpress/plugins/ui/TabViewItem.h"
#include "Lobpress/window/ui/OptionWindow.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <chrono>

#ifdef LOBPRESS_BENCH_XCB
#include <QGuiApplication>
#include <xcb/xcb.h>
#endif

namespace benchshown {

inline qint64 monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

/// One round trip to the X server (a request whose reply comes after every request
/// sent before it has been handled); nothing on other platforms.
inline void xRoundTrip()
{
#ifdef LOBPRESS_BENCH_XCB
    if (auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) {
        xcb_connection_t *connection = x11->connection();
        free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
#endif
}

/// Notes the option window's first paint in `file` (written whole, then renamed, so
/// a reader never sees a part), then cancels the run. The window's tab view must
/// hold the panes by then; a window painted without them is not noted.
class ShownWatch : public QObject
{
public:
    /// `startedNs`, when given (the reading at the top of main), goes on a second line.
    explicit ShownWatch(QString file, qint64 startedNs = 0) : m_file(std::move(file)), m_startedNs(startedNs)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<lobpress::window::OptionWindow *>(watched);
        if (m_done || event->type() != QEvent::Paint || !window)
            return false;
        m_done = true;
        // The window's own paint comes first; its widgets are painted and the frame
        // flushed to the display in the same pass, which has ended when the event
        // loop runs again.
        const bool panes = panesBuilt(window);
        QTimer::singleShot(0, window, [this, window, panes] { noteShown(window, panes); });
        return false;
    }

private:
    void noteShown(lobpress::window::OptionWindow *window, bool panes)
    {
        xRoundTrip();
        const qint64 shown = monotonicNs();
        QFile file(m_file + QStringLiteral(".part"));
        QByteArray text = QByteArray::number(shown);
        if (m_startedNs)
            text += '\n' + QByteArray::number(m_startedNs);
        if (panes && file.open(QIODevice::WriteOnly) && file.write(text) == text.size()) {
            file.close();
            file.rename(m_file);
        }
        QTimer::singleShot(0, window, [window] { QTest::mouseClick(window->cancelButton(), Qt::LeftButton); });
    }

    /// Every page of the tab view is a pane's (the interface file's placeholder is gone).
    static bool panesBuilt(lobpress::window::OptionWindow *window)
    {
        QTabWidget *tabs = window->tabView();
        for (int i = 0; i < tabs->count(); ++i)
            if (!tabs->widget(i)->property(lobpress::plugins::kTabIdentifierProperty).isValid())
                return false;
        return tabs->count() > 0;
    }

    QString m_file;
    qint64 m_startedNs;
    bool m_done = false;
};

} // namespace benchshown
