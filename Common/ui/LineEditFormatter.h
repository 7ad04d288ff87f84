#pragma once
// The common ground of the input formatters: a QValidator that a QLineEdit keeps
// as its validator, with the field's last accepted text and selection. A keystroke,
// paste or drop whose result the formatter refuses never reaches the text: the
// field beeps and shows its last good text and selection again. When editing ends
// the formatter may refuse to let it end (EditingEndCheck shows the alert).
//
// A field has at most one formatter; attaching another replaces it.

#include "Common/ui/EditingEndCheck.h"

#include <QPointer>
#include <QString>
#include <QValidator>

#include <optional>

class QLineEdit;

/// A selection: where it starts and how many UTF-16 code units it covers.
struct TextRange
{
    qsizetype location = 0;
    qsizetype length = 0;
    bool operator==(const TextRange &) const = default;
};

/// A rule of the field's own that every formatter attached to it keeps as well: a
/// number field lets in only numbers, a password field only what can be
/// scrambled. A field class adopts it; the formatters find it on their field.
class FieldTextRule
{
public:
    virtual ~FieldTextRule() = default;
    /// Whether an edit leaving \a text in the field is let in.
    virtual bool allowsText(const QString &text) const = 0;
    /// Whether the field beeps when its own rule refuses an edit.
    virtual bool beepsWhenRefusing() const { return true; }
};

class LineEditFormatter : public QValidator
{
    Q_OBJECT
public:
    ~LineEditFormatter() override;

    /// Makes the formatter \a field's validator and editing watcher; the field
    /// owns it from then on. The field's current text becomes the undo text.
    void attachTo(QLineEdit *field);
    /// The field the formatter is attached to, or null.
    QLineEdit *field() const;
    /// The formatter attached to \a field, or null.
    static LineEditFormatter *formatterOf(const QLineEdit *field);

    /// The last accepted text of the field.
    QString undoBuffer() const { return m_undoBuffer; }
    void setUndoBuffer(const QString &text) { m_undoBuffer = text; }
    /// The selection that went with the last accepted text.
    TextRange undoRange() const { return m_undoRange; }

    /// The field's value as the formatter stores it (the typed text itself unless
    /// a subclass stores another form).
    virtual QString objectValue(const QString &typed) const;
    /// The text the field shows for a stored value.
    virtual QString stringForObjectValue(const QString &value) const;
    /// The field's value: objectValue() of its text; null without a field.
    QString value() const;
    /// Shows a stored value in the field (stringForObjectValue()).
    void setValue(const QString &value);

    /// Whether a change that would leave the field showing \a text is allowed.
    virtual bool isAcceptableText(const QString &text) const = 0;
    /// The check when editing ends: nothing when it may end, else the alert.
    virtual std::optional<EditingRefusal> refusalAtEndOfEditing() const { return std::nullopt; }

    /// The end of editing as the field would run it: true when it may end,
    /// else the alert has been shown and the field keeps the focus.
    bool shouldEndEditing();

    State validate(QString &input, int &pos) const override;

protected:
    explicit LineEditFormatter(QObject *parent = nullptr);

    /// Editing starts: the field's text becomes the undo text.
    virtual void didBeginEditing();

private:
    void recordAcceptedState();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void textEdited(const QString &text);
    /// Whether both the formatter and the field's own rule let \a text in.
    bool allows(const QString &text, bool *beep = nullptr) const;

    QPointer<QLineEdit> m_field;
    QPointer<EditingEndCheck> m_endCheck;
    QString m_undoBuffer;
    TextRange m_undoRange;
    // Inside the field's handling of a keystroke, input-method text, drop or
    // middle-button paste: only such edits are refused (text set by the program
    // is the program's business), and the selection is put back after them.
    int m_userInputDepth = 0;
    bool m_refusedInEvent = false;
    bool m_beepForRefusal = true;
};
