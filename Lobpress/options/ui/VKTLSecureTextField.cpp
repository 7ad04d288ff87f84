#include "Lobpress/options/ui/VKTLSecureTextField.h"

#include "Common/PasswordScrambler.h"

namespace {

constexpr char16_t kFirstPrintableAscii = 0x20;
constexpr char16_t kLastPrintableAscii = 0x7E;

bool isPrintableAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < kFirstPrintableAscii || c.unicode() > kLastPrintableAscii)
            return false;
    }
    return true;
}

} // namespace

VKTLSecureTextField::VKTLSecureTextField(QWidget *parent) : VKTLTextField(parent)
{
    setEchoMode(QLineEdit::Password);
}

void VKTLSecureTextField::setKeyword(const QString &keyword)
{
    VKTLTextField::setKeyword(keyword);
}

void VKTLSecureTextField::setDoubleValue(double value)
{
    setText(QString::number(value));
    validateTextField();
}

bool VKTLSecureTextField::shouldChangeText(const QString &text) const
{
    return VKTLTextField::shouldChangeText(text) && isPrintableAscii(text);
}

QString VKTLSecureTextField::scrambledValue() const
{
    // An empty field stays empty: the scramble of nothing is two digits, which would
    // pass for a typed password in the check before printing and reach the server
    // as one.
    if (text().isEmpty())
        return QString();
    return encryptString(secureValueKey(), text());
}

bool VKTLSecureTextField::setScrambledValue(const QString &scrambled)
{
    if (scrambled.isEmpty()) {
        setText(QString());
        return true;
    }
    const QString plain = decryptString(secureValueKey(), scrambled);
    setText(plain.isNull() ? QString() : plain);
    return !plain.isNull();
}
