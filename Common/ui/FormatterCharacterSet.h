#pragma once
// The characters a formatter lets the user type: a set built from listed
// characters, ranges or a Unicode category, and unions of them. Tested per code
// point, so characters outside the BMP count as one character.

#include <QString>

#include <functional>

class FormatterCharacterSet
{
public:
    /// The empty set: no character is allowed.
    FormatterCharacterSet();

    /// Exactly the characters (code points) of the text.
    static FormatterCharacterSet fromCharacters(const QString &characters);
    /// The code points from \a first to \a last, both included.
    static FormatterCharacterSet fromRange(char32_t first, char32_t last);
    /// The ASCII digits 0 to 9.
    static FormatterCharacterSet asciiDigits();
    /// The decimal digits of every script (Unicode category Nd).
    static FormatterCharacterSet decimalDigits();

    /// This set together with \a other.
    FormatterCharacterSet united(const FormatterCharacterSet &other) const;

    bool contains(char32_t codePoint) const;
    /// Whether every code point of the text is in the set (true for an empty text).
    bool containsAll(const QString &text) const;

private:
    explicit FormatterCharacterSet(std::function<bool(char32_t)> test);
    std::function<bool(char32_t)> m_test;
};
