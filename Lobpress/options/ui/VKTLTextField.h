#pragma once
// The entry field of the option controls: a number field (with the control's
// stepper) or a text field. In numeric mode it lets in only what can become a
// number of its unit within its digit limit and maximum; when editing ends it
// alerts on a number outside its range, clamps it into the range and shows it in
// the unit's format. Each end of editing (in text mode only with a changed text)
// posts the notification named by the field's keyword, object none. A numeric
// field also answers the plug-ins' "VALIDATE" request when it observes it.

#include "Common/ui/LineEditFormatter.h"

#include <QLineEdit>
#include <QString>

class VKTLTextField : public QLineEdit, public FieldTextRule
{
    Q_OBJECT
public:
    /// Unit codes: they fix the display format, keystroke pattern and decimals.
    enum Unit : unsigned {
        UnitInteger = 0, ///< integer (fields made in code)
        UnitTwoDecimals = 1,
        UnitNibInteger = 2, ///< integer (fields from pane files)
        UnitOneDecimal = 3,
        UnitTwoDecimalsB = 4,
        UnitThreeDecimals = 5,
        UnitPlainInteger = 6,
        UnitEmail = 7,       ///< text_type "EMAIL"
        UnitAscii = 8,       ///< text_type "ASCII"
        UnitPageNumbers = 9, ///< text_type "NUMOFPAGE"
        UnitFreeText = 10,   ///< the default of text controls
    };

    /// The plug-ins' request that every validating field checks itself.
    static constexpr const char *kValidateNotification = "VALIDATE";
    /// Posted when validation found a number outside the range.
    static constexpr const char *kValidateCancelNotification = "TEXTFIELD_VALIDATE_CANCEL";
    /// The strings key of the range alert (two placeholders: minimum, maximum).
    static constexpr const char *kRangeMessageKey = "IDM_MSG58";

    /// A field made in code: text mode, unit 0, limit 0, range 0 to 0.
    explicit VKTLTextField(QWidget *parent = nullptr);
    ~VKTLTextField() override;

    /// The start state of a field placed by a pane file: numeric mode, unit 2,
    /// limit 4, the widest finite range, and observing "VALIDATE".
    void awakeFromNib();

    // ----- settings
    /// The keyword names the end-of-editing notification.
    virtual void setKeyword(const QString &keyword);
    QString keyword() const { return m_keyword; }
    void setNum(bool numeric);
    bool isNum() const { return m_isNum; }
    /// The character limit.
    void setDigit(unsigned digits) { m_maxDigit = digits; }
    unsigned digit() const { return m_maxDigit; }
    /// Units 0 to 6 show the current number again in the unit's format.
    void setUnit(unsigned unit);
    unsigned unit() const { return m_unit; }
    void setMin(double minimum) { m_minValue = minimum; }
    /// Also sets the character limit to the length of the maximum printed with the
    /// unit's C format (set the unit first).
    void setMax(double maximum);
    double minValue() const { return m_minValue; }
    double maxValue() const { return m_maxValue; }
    /// Starts or stops answering "VALIDATE" (a field from a pane file observes it).
    void setObservesValidate(bool observes);

    /// The unit's display format and printf-style format ("%.0f", "%.01f", ...).
    QString unitFormat() const;
    QString unitCFormat() const;
    /// \a value printed with the unit's display format.
    QString formattedValue(double value) const;
    /// The decimals the unit allows (0 for integer units).
    int allowedDecimals() const;

    // ----- values
    /// The leading number of the text (0 when there is none).
    double doubleValue() const;
    /// doubleValue() clamped into [minimum, maximum]; intValueInRange() truncates it.
    double doubleValueInRange() const;
    int intValueInRange() const;
    /// Shows doubleValueInRange() in the unit's format.
    void validateTextField();
    void setIntValue(int value);
    virtual void setDoubleValue(double value);
    QString stringValue() const { return text(); }
    void setStringValue(const QString &value) { setText(value); }
    /// Runs the end of editing as if the field's editor had ended it, without a
    /// platform notification (the stepper's "take the value from" path).
    void takeIntValueFrom(int value);
    bool commitEditing() { return true; }

    // ----- checks
    /// Whether \a text may stand in a numeric field of this unit and range.
    bool isNumFormat(const QString &text) const;
    /// Whether \a text matches the unit's text pattern within the character limit.
    bool isTextFormat(const QString &text) const;
    /// Whether an edit leaving \a text in the field is let in: in numeric mode
    /// only a number of the unit within the limit and the maximum; in text mode
    /// everything. A byte-limit formatter on the field keeps this rule too.
    virtual bool shouldChangeText(const QString &text) const;
    bool allowsText(const QString &text) const override { return shouldChangeText(text); }
    /// Refused keystrokes leave the text as it was, without a sound.
    bool beepsWhenRefusing() const override { return false; }

    /// The end of editing: range alert and clamp (numeric mode), the keyword
    /// notification (text mode: only for a changed text).
    void textDidEndEditing(bool fromEditor);
    /// The "VALIDATE" answer.
    void validate();
    /// The range alert ("IDM_MSG58" with the minimum and maximum).
    void errorMsg();

signals:
    /// Editing ended (after the notification): the control's text action.
    void editingEnded();

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_isNum = false;
    unsigned m_unit = UnitInteger;
    unsigned m_maxDigit = 0;
    double m_maxValue = 0;
    double m_minValue = 0;
    QString m_sValue;
    QString m_keyword;
    bool m_observesValidate = false;
};
