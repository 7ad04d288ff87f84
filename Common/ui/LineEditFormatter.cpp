#include "Common/ui/LineEditFormatter.h"

#include "platform/Alert.h"

#include <QEvent>
#include <QLineEdit>

#include <utility>

LineEditFormatter::LineEditFormatter(QObject *parent) : QValidator(parent) {}

LineEditFormatter::~LineEditFormatter()
{
    // The check lives on the field; it goes with the formatter that made it.
    delete m_endCheck.data();
}

QLineEdit *LineEditFormatter::field() const
{
    return m_field;
}

LineEditFormatter *LineEditFormatter::formatterOf(const QLineEdit *field)
{
    if (!field)
        return nullptr;
    return qobject_cast<LineEditFormatter *>(const_cast<QValidator *>(field->validator()));
}

void LineEditFormatter::attachTo(QLineEdit *field)
{
    if (!field)
        return;
    if (LineEditFormatter *previous = formatterOf(field); previous && previous != this) {
        field->setValidator(nullptr);
        delete previous;
    }
    setParent(field);
    m_field = field;
    field->setValidator(this);
    field->installEventFilter(this);
    connect(field, &QLineEdit::inputRejected, this, [this] {
        if (m_userInputDepth > 0)
            m_refusedInEvent = true;
    });
    connect(field, &QLineEdit::textEdited, this, &LineEditFormatter::textEdited);
    connect(field, &QLineEdit::textChanged, this, &LineEditFormatter::recordAcceptedState);
    connect(field, &QLineEdit::selectionChanged, this, &LineEditFormatter::recordAcceptedState);
    connect(field, &QLineEdit::cursorPositionChanged, this, &LineEditFormatter::recordAcceptedState);
    delete m_endCheck;
    m_endCheck = new EditingEndCheck(field, [this] { return refusalAtEndOfEditing(); });
    connect(m_endCheck, &EditingEndCheck::editingBegan, this, &LineEditFormatter::didBeginEditing);
    m_undoBuffer = field->text();
    recordAcceptedState();
}

QString LineEditFormatter::objectValue(const QString &typed) const
{
    return typed;
}

QString LineEditFormatter::stringForObjectValue(const QString &value) const
{
    return value;
}

QString LineEditFormatter::value() const
{
    return m_field ? objectValue(m_field->text()) : QString();
}

void LineEditFormatter::setValue(const QString &value)
{
    if (!m_field)
        return;
    m_field->setText(stringForObjectValue(value));
    m_undoBuffer = m_field->text();
}

bool LineEditFormatter::shouldEndEditing()
{
    return m_endCheck ? m_endCheck->shouldEndEditing() : true;
}

void LineEditFormatter::didBeginEditing()
{
    if (m_field)
        m_undoBuffer = m_field->text();
}

void LineEditFormatter::recordAcceptedState()
{
    if (!m_field || !allows(m_field->text()))
        return;
    m_undoBuffer = m_field->text();
    if (m_field->hasSelectedText())
        m_undoRange = {m_field->selectionStart(), m_field->selectionLength()};
    else
        m_undoRange = {m_field->cursorPosition(), 0};
}

bool LineEditFormatter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::Drop:
    case QEvent::MouseButtonRelease: break;
    default: return false;
    }
    // The field handles the event here, so that the refusal can be finished
    // once the line edit has taken its own text back.
    ++m_userInputDepth;
    m_refusedInEvent = false;
    static_cast<QObject *>(m_field)->event(event);
    --m_userInputDepth;
    if (std::exchange(m_refusedInEvent, false) && m_field) {
        if (m_beepForRefusal)
            platform::beep();
        if (m_field->text() != m_undoBuffer)
            m_field->setText(m_undoBuffer);
        m_field->setSelection(int(m_undoRange.location), int(m_undoRange.length));
    }
    // Handled; an event the field left unaccepted still goes on to its parents.
    return true;
}

bool LineEditFormatter::allows(const QString &text, bool *beep) const
{
    if (!isAcceptableText(text)) {
        if (beep)
            *beep = true;
        return false;
    }
    const auto *rule = dynamic_cast<const FieldTextRule *>(m_field.data());
    if (rule && !rule->allowsText(text)) {
        if (beep)
            *beep = rule->beepsWhenRefusing();
        return false;
    }
    return true;
}

QValidator::State LineEditFormatter::validate(QString &input, int &) const
{
    bool beep = true;
    if (allows(input, &beep))
        return Acceptable;
    if (m_userInputDepth > 0) {
        // Only a change the line edit then rejects is taken back (inputRejected):
        // it also asks here whether its text is acceptable when the focus leaves.
        const_cast<LineEditFormatter *>(this)->m_beepForRefusal = beep;
        return Invalid;
    }
    return Acceptable;
}

// An edit that came another way (a paste from the context menu) and broke the
// limits is taken back once the line edit is done with it.
void LineEditFormatter::textEdited(const QString &text)
{
    bool beep = true;
    if (m_userInputDepth > 0 || allows(text, &beep))
        return;
    if (beep)
        platform::beep();
    QMetaObject::invokeMethod(
        this,
        [this, text, good = m_undoBuffer, range = m_undoRange] {
            if (!m_field || m_field->text() != text)
                return;
            m_field->setText(good);
            m_field->setSelection(int(range.location), int(range.length));
        },
        Qt::QueuedConnection);
}
