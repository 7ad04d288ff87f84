#pragma once
// The password twin of VKTLTextField (SecureTextField_text): the same modes and
// checks, its text never shown. Its value travels scrambled (PasswordScrambler
// with secureValueKey()): the option dictionary, saved settings and logs only ever
// see scrambledValue(). Only ASCII can be scrambled, so only printable ASCII can
// be typed; anything else beeps and is left out.

#include "Lobpress/options/ui/VKTLTextField.h"

class VKTLSecureTextField : public VKTLTextField
{
    Q_OBJECT
public:
    explicit VKTLSecureTextField(QWidget *parent = nullptr);

    /// Keeps the keyword (the field's look stays as it is).
    void setKeyword(const QString &keyword) override;
    /// The number in the platform's plain form, then validateTextField().
    void setDoubleValue(double value) override;

    /// The field's text scrambled; empty for an empty field.
    QString scrambledValue() const;
    /// Shows the unscrambled \a scrambled (an empty value empties the field; so does
    /// the scramble of the empty text that earlier settings hold); a value that does
    /// not unscramble empties the field and answers false.
    bool setScrambledValue(const QString &scrambled);

    bool shouldChangeText(const QString &text) const override;
    /// A refused character is invisible behind the bullets: the beep tells.
    bool beepsWhenRefusing() const override { return true; }
};
