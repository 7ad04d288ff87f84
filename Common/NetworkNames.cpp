/*
 * Builds a strict check and a lossy clean-up on one test of a character's Unicode category.
 */
#include "Common/NetworkNames.h"

namespace lobpress {

namespace {

bool isControl(QChar c)
{
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Other_Format || category == QChar::Separator_Line
           || category == QChar::Separator_Paragraph;
}

} // namespace

bool hasControlCharacters(QStringView text)
{
    for (const QChar c : text) {
        if (isControl(c))
            return true;
    }
    return false;
}

bool isAcceptableNetworkName(QStringView text)
{
    return text.size() <= kMaxNetworkNameLength && !hasControlCharacters(text);
}

QString withoutControlCharacters(QStringView text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (!isControl(c))
            kept.append(c);
    }
    return kept;
}

QString sanitizedNetworkName(QStringView text)
{
    QString name = withoutControlCharacters(text);
    // Removed characters do not count: 300 units with 50 control characters leave 250, uncut.
    if (name.size() > kMaxNetworkNameLength) {
        qsizetype length = kMaxNetworkNameLength;
        // If a surrogate pair fills units 254 and 255, counted from 0, a cut at 255 would keep its
        // first half alone; the name ends at 254 instead.
        if (name.at(length - 1).isHighSurrogate())
            --length;
        name.truncate(length);
    }
    return name;
}

} // namespace lobpress
