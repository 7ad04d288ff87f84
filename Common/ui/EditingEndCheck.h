#pragma once
// The end of editing of a line edit: when the focus leaves the field, or Return is
// pressed in it, a check may refuse the text. A refusal shows an alert attached to
// the field's window (through the platform's alert presenter) and gives the focus
// back to the field. The formatters and the plug-in fields share this one rule so
// that no alert can loop:
//   - focus changes caused by an alert (or by giving the focus back) are not ends
//     of editing, for this field or any other;
//   - a field whose window is hidden, or that is being closed, ends without a check;
//   - when the focus leaves the window itself (another window or application is
//     activated), the alert shows once, editing ends, and the field goes back to
//     its last good text: the text it had when editing began, or when a check last
//     passed;
//   - a mouse press that takes the focus is checked only after its release: the
//     click may be Cancel or another button that closes the window, and a check
//     run between press and release would put its alert in the way of the click.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QLineEdit;

struct EditingRefusal
{
    QString message;   ///< shown as the alert's plain text
    bool beep = false; ///< beep before the alert
};

class EditingEndCheck : public QObject
{
    Q_OBJECT
public:
    /// Answers nothing when editing may end, else why not.
    using Check = std::function<std::optional<EditingRefusal>()>;

    /// Watches \a field, which owns the check.
    EditingEndCheck(QLineEdit *field, Check check);
    ~EditingEndCheck() override;

    QLineEdit *field() const;

    /// The end of editing inside the window (Return, or focus moved to another
    /// control): true when editing may end; else the alert has been shown.
    bool shouldEndEditing();

    /// The text the field goes back to when the focus leaves the window with a
    /// refused text.
    QString lastGoodText() const { return m_lastGoodText; }

    /// Whether an end-of-editing alert (of any field) is showing right now.
    static bool isAlertShowing();

    /// Shows \a message as a plain-text alert attached to \a field's window, with
    /// the default button only; focus changes while it shows are no ends of
    /// editing. Other field checks (a range alert) use it too.
    static void showSheet(QLineEdit *field, const QString &message, bool beep);

    /// Runs \a work once the focus change that \a reason names is over: after the
    /// mouse release when a mouse press took the focus, else on the next turn of
    /// the event loop. Nothing runs when \a context is gone by then.
    static void afterFocusChange(QObject *context, Qt::FocusReason reason, std::function<void()> work);

signals:
    /// The field took the focus from another control (not given back after an alert).
    void editingBegan();
    /// Editing ended with a text the check accepted.
    void editingEnded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void focusLeft(bool leftWindow);
    void giveFocusBack();

    QPointer<QLineEdit> m_field;
    Check m_check;
    QString m_lastGoodText;
    bool m_editingInInactiveWindow = false; ///< the window went inactive with the field editing
};
