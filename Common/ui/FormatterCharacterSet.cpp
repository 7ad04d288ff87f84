/*
 * Holds a set of code points as a predicate that answers membership, which the factories build
 * from a list, a range or a Unicode category. Texts are decoded to UTF-32 before they are listed
 * or tested, so a surrogate pair counts as one character.
 */
#include "Common/ui/FormatterCharacterSet.h"

#include <QChar>
#include <QList>

#include <utility>

FormatterCharacterSet::FormatterCharacterSet() : m_test([](char32_t) { return false; }) {}

FormatterCharacterSet::FormatterCharacterSet(std::function<bool(char32_t)> test) : m_test(std::move(test)) {}

FormatterCharacterSet FormatterCharacterSet::fromCharacters(const QString &characters)
{
    const QList<uint> codePoints = characters.toUcs4();
    return FormatterCharacterSet([codePoints](char32_t c) { return codePoints.contains(uint(c)); });
}

FormatterCharacterSet FormatterCharacterSet::fromRange(char32_t first, char32_t last)
{
    // A range whose first is greater than its last matches nothing.
    return FormatterCharacterSet([first, last](char32_t c) { return c >= first && c <= last; });
}

FormatterCharacterSet FormatterCharacterSet::asciiDigits()
{
    return fromRange(U'0', U'9');
}

FormatterCharacterSet FormatterCharacterSet::decimalDigits()
{
    return FormatterCharacterSet([](char32_t c) { return QChar::category(c) == QChar::Number_DecimalDigit; });
}

FormatterCharacterSet FormatterCharacterSet::united(const FormatterCharacterSet &other) const
{
    // Both predicates are copied into the new one, so the union stays valid after its operands are
    // gone.
    return FormatterCharacterSet([a = m_test, b = other.m_test](char32_t c) { return a(c) || b(c); });
}

bool FormatterCharacterSet::contains(char32_t codePoint) const
{
    return m_test(codePoint);
}

bool FormatterCharacterSet::containsAll(const QString &text) const
{
    for (const uint c : text.toUcs4()) {
        if (!m_test(char32_t(c)))
            return false;
    }
    return true;
}
