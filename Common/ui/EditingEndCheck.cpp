#include "Common/ui/EditingEndCheck.h"

#include "platform/Alert.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <utility>

namespace {

// Process-wide, since an alert or a returned focus moves the focus away from
// other fields too, and those moves must not start their own checks: that is
// how two refusing fields would hand the focus and the alert back and forth.
int g_alertDepth = 0;
bool g_focusReturning = false;

bool windowShown(const QLineEdit *field)
{
    const QWidget *window = field->window();
    return window && window->isVisible() && field->isVisible();
}

// Waits for the release of the mouse press that took the focus, then queues the
// work, so that it runs after the click (Cancel closing the window) has been
// handled. The press itself reaches this filter after the focus moved: Qt gives
// the focus before it delivers the press. A focus change by the wheel brings no
// press: the first turn of the event loop finds no button held and runs the work.
class ReleaseWaiter : public QObject
{
public:
    // A child of the context: it goes with it, whether or not the release came.
    ReleaseWaiter(QObject *context, std::function<void()> work) : QObject(context), m_work(std::move(work))
    {
        qApp->installEventFilter(this);
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_buttonsHeld == Qt::NoButton)
                    finish();
            },
            Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: m_buttonsHeld = static_cast<QMouseEvent *>(event)->buttons(); break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent *>(event)->buttons() == Qt::NoButton)
                finish();
            break;
        default: break;
        }
        return false;
    }

private:
    void finish()
    {
        if (m_finished)
            return;
        m_finished = true;
        qApp->removeEventFilter(this);
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_work();
                deleteLater();
            },
            Qt::QueuedConnection);
    }

    std::function<void()> m_work;
    Qt::MouseButtons m_buttonsHeld = Qt::NoButton;
    bool m_finished = false;
};

} // namespace

void EditingEndCheck::afterFocusChange(QObject *context, Qt::FocusReason reason, std::function<void()> work)
{
    if (reason == Qt::MouseFocusReason && qApp) {
        new ReleaseWaiter(context, std::move(work));
        return;
    }
    QMetaObject::invokeMethod(
        context, [work = std::move(work)] { work(); }, Qt::QueuedConnection);
}

EditingEndCheck::EditingEndCheck(QLineEdit *field, Check check)
    : QObject(field), m_field(field), m_check(std::move(check))
{
    if (field) {
        m_lastGoodText = field->text();
        field->installEventFilter(this);
    }
}

// Qt drops a deleted event filter by itself; the field may be half destroyed here.
EditingEndCheck::~EditingEndCheck() = default;

QLineEdit *EditingEndCheck::field() const
{
    return m_field;
}

bool EditingEndCheck::isAlertShowing()
{
    return g_alertDepth > 0;
}

void EditingEndCheck::showSheet(QLineEdit *field, const QString &message, bool beep)
{
    if (beep)
        platform::beep();
    platform::AlertRequest request;
    request.style = platform::AlertStyle::Warning;
    request.informativeText = message;
    request.sheet = true;
    request.window = field ? field->window() : nullptr;
    ++g_alertDepth;
    platform::runAlert(request);
    --g_alertDepth;
}

bool EditingEndCheck::shouldEndEditing()
{
    if (!m_field || !windowShown(m_field))
        return true;
    if (const std::optional<EditingRefusal> refusal = m_check ? m_check() : std::nullopt) {
        showSheet(m_field, refusal->message, refusal->beep);
        return false;
    }
    m_lastGoodText = m_field->text();
    emit editingEnded();
    return true;
}

bool EditingEndCheck::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // The window coming back while editing went on, a closed popup or the
        // focus we gave back after an alert continue the editing that was going on.
        const bool windowBack = reason == Qt::ActiveWindowFocusReason
                                && std::exchange(m_editingInInactiveWindow, false);
        if (g_focusReturning || isAlertShowing() || windowBack || reason == Qt::PopupFocusReason)
            break;
        m_lastGoodText = m_field->text();
        emit editingBegan();
        break;
    }
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (g_focusReturning || isAlertShowing() || reason == Qt::PopupFocusReason)
            break;
        // Checked once the focus change is over: an alert inside it would run a
        // modal loop in the middle of Qt's focus bookkeeping.
        const bool leftWindow = reason == Qt::ActiveWindowFocusReason;
        m_editingInInactiveWindow = leftWindow;
        afterFocusChange(this, reason, [this, leftWindow] { focusLeft(leftWindow); });
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !shouldEndEditing())
            return true; // the window's default button must not act on a refused text
        break;
    }
    default: break;
    }
    return false;
}

void EditingEndCheck::focusLeft(bool leftWindow)
{
    // Back in the field already (the window came back first): editing goes on.
    if (!m_field || m_field->hasFocus())
        return;
    if (!windowShown(m_field))
        return;
    const std::optional<EditingRefusal> refusal = m_check ? m_check() : std::nullopt;
    if (!refusal) {
        m_lastGoodText = m_field->text();
        emit editingEnded();
        return;
    }
    showSheet(m_field, refusal->message, refusal->beep);
    if (!m_field)
        return;
    if (leftWindow) {
        // Holding the focus of a window the user has left would only bring the
        // alert back each time the window is activated: end once, with the
        // text the field last had in good order.
        m_field->setText(m_lastGoodText);
        m_editingInInactiveWindow = false;
        emit editingEnded();
        return;
    }
    giveFocusBack();
}

void EditingEndCheck::giveFocusBack()
{
    g_focusReturning = true;
    m_field->setFocus(Qt::OtherFocusReason);
    g_focusReturning = false;
}
