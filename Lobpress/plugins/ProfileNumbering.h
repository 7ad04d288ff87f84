#pragma once
// Numbered profile items ("Profile12" titled "Profile 12"): the one reading of
// their keywords and titles, shared by the popups that list them and the texts
// the host gives for them.

#include <QString>

namespace lobpress::plugins::profile {

/// Where the first decimal digit (0-9) of a text stands; -1 without one.
qsizetype firstDigit(const QString &text);

/// The integer the text begins with (its leading digits); 0 without one.
int leadingNumber(const QString &text);

/// A numbered item taken apart.
struct NumberedItem
{
    QString keywordPrefix; ///< the keyword before its first digit
    QString numberText;    ///< the keyword from its first digit on
    QString textPrefix;    ///< the title without the number text when it ends with it, else ""
};

/// Splits an item's option keyword and title; all three parts are "" when the
/// keyword holds no digit.
NumberedItem splitNumberedItem(const QString &optionKeyword, const QString &title);

} // namespace lobpress::plugins::profile
