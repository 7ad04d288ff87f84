/*
 * Splits numbered keywords and titles at their first ASCII digit, so that prefix and number can be
 * handled separately.
 */
#include "Lobpress/plugins/ProfileNumbering.h"

namespace lobpress::plugins::profile {

namespace {

bool isDecimalDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

qsizetype firstDigit(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (isDecimalDigit(text.at(i)))
            return i;
    return -1;
}

int leadingNumber(const QString &text)
{
    qsizetype end = 0;
    while (end < text.size() && isDecimalDigit(text.at(end)))
        ++end;
    // "12-A" gives 12; no leading digits, or a number too large for int, give 0.
    return text.left(end).toInt();
}

NumberedItem splitNumberedItem(const QString &optionKeyword, const QString &title)
{
    const QString empty = QLatin1String("");
    const qsizetype digit = firstDigit(optionKeyword);
    if (digit < 0)
        return {empty, empty, empty};
    // "Profile12" with the title "Profile 12" gives "Profile", "12" and "Profile "; a title not
    // ending in "12" leaves the last part empty.
    NumberedItem item{optionKeyword.left(digit), optionKeyword.mid(digit), empty};
    if (title.endsWith(item.numberText))
        item.textPrefix = title.chopped(item.numberText.size());
    return item;
}

} // namespace lobpress::plugins::profile
