#include "Common/ui/WindowKeys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QWidget>

namespace {

/// Presses the button when the user could press it.
bool press(QPushButton *button)
{
    if (!button || !button->isEnabled() || !button->isVisible())
        return false;
    button->click();
    return true;
}

/// Sees the keys that reach the window: those no control took on the way up.
class WindowKeysFilter : public QObject
{
public:
    WindowKeysFilter(QWidget *window, const WindowKeys &keys)
        : QObject(window),
          m_window(window),
          m_default(keys.defaultButton),
          m_cancel(keys.cancelButton),
          m_close(keys.close)
    {
        if (m_default)
            m_default->setDefault(true);
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (modifiers != Qt::NoModifier)
            return false;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The button drawn as the default is the one Return presses, wherever the
            // focus was left (a button clicked last keeps it); Space presses a
            // focused button. Without a usable default, a focused button takes it.
            if (press(m_default))
                return true;
            return press(qobject_cast<QPushButton *>(m_window->focusWidget()));
        case Qt::Key_Escape:
            if (press(m_cancel))
                return true;
            if (m_close) {
                m_close();
                return true;
            }
            return false;
        default: return false;
        }
    }

private:
    QWidget *m_window;
    QPointer<QPushButton> m_default;
    QPointer<QPushButton> m_cancel;
    std::function<void()> m_close;
};

void addShortcut(QWidget *window, const QKeySequence &sequence, const std::function<void()> &action)
{
    auto *shortcut = new QShortcut(sequence, window);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window, action);
}

void turnPage(QTabWidget *tabs, int step)
{
    const int count = tabs->count();
    if (count < 2 || !tabs->isEnabled())
        return;
    // Disabled pages are passed over, as the tab bar's own keys do.
    int index = tabs->currentIndex();
    for (int tried = 1; tried < count; ++tried) {
        index = (index + step + count) % count;
        if (tabs->isTabEnabled(index) && tabs->isTabVisible(index)) {
            tabs->setCurrentIndex(index);
            return;
        }
    }
}

} // namespace

void installWindowKeys(QWidget *window, const WindowKeys &keys)
{
    Q_ASSERT(window && window->isWindow());
    new WindowKeysFilter(window, keys);
    if (keys.close) {
        // Ctrl+W on every desktop, with whatever else the platform binds to Close.
        QList<QKeySequence> closeKeys = QKeySequence::keyBindings(QKeySequence::Close);
        if (const QKeySequence ctrlW(Qt::CTRL | Qt::Key_W); !closeKeys.contains(ctrlW))
            closeKeys.append(ctrlW);
        for (const QKeySequence &sequence : std::as_const(closeKeys))
            addShortcut(window, sequence, keys.close);
    }
    if (QPointer<QTabWidget> tabs = keys.tabs) {
        const auto next = [tabs] {
            if (tabs)
                turnPage(tabs, 1);
        };
        const auto previous = [tabs] {
            if (tabs)
                turnPage(tabs, -1);
        };
        addShortcut(window, QKeySequence(Qt::CTRL | Qt::Key_Tab), next);
        addShortcut(window, QKeySequence(Qt::CTRL | Qt::Key_PageDown), next);
        // Shift+Tab arrives as Backtab from X11 and as Tab with Shift elsewhere.
        addShortcut(window, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), previous);
        addShortcut(window, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), previous);
        addShortcut(window, QKeySequence(Qt::CTRL | Qt::Key_PageUp), previous);
    }
}
