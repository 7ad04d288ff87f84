/*
 * Turns the raw text of the tools into lists, numbers and optionals. The readers share no state
 * and may be called in any order; parseHostNameReply reads its numbers with parseIotTypeReply,
 * which clamps what leadingInteger gives. Text that does not fit ends in a fallback such as an
 * empty list, 0 or "*", not in an error.
 */
#include "Lobwire/PapwickReplies.h"

#include "Common/TextUtilities.h"
#include "platform/Plist.h"

#include <limits>

namespace papwick {

namespace {

const QString kHostNameKey = QStringLiteral("hostName");
const QString kIotTypeKey = QStringLiteral("iotType");
const QString kIotSubTypeKey = QStringLiteral("iotSubType");
constexpr QChar kItemSeparator = u'=';
constexpr qsizetype kShortestHostNameReply = 2;
constexpr int kSubTypeBits = 16;
constexpr quint32 kSubTypeMask = 0xFFFF;

/// The leading decimal integer of a text, saturated to 64 bits.
qint64 leadingInteger(const QString &text)
{
    const LeadingSign sign = leadingSignOf(text);
    // Below this limit value * 10 + 9 still fits in 64 bits, so the loop can test before it
    // multiplies and never overflows.
    constexpr qint64 kLimit = std::numeric_limits<qint64>::max() / 10 - 9;
    qint64 value = 0;
    // isDigit also accepts the digits of other scripts, for which subtracting '0' gives a wrong
    // number; the test below 0x80 keeps to ASCII.
    for (qsizetype i = sign.digitsAt; i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 0x80; ++i) {
        if (value >= kLimit)
            break; // far beyond 32 bits already; clamped below
        value = value * 10 + (text.at(i).unicode() - u'0');
    }
    return sign.negative ? -value : value;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

} // namespace

QList<QVariantMap> parseNbpLookupReply(const QString &text)
{
    QList<QVariantMap> records;
    const std::optional<QVariant> parsed = platform::plist::parse(text.toUtf8());
    if (!parsed || parsed->typeId() != QMetaType::QVariantList)
        return records;
    for (const QVariant &item : parsed->toList())
        if (item.typeId() == QMetaType::QVariantMap)
            records << item.toMap();
    return records;
}

QString parseMyZoneReply(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return kMyZone;
    return *text;
}

qint32 parseIotTypeReply(const QString &text)
{
    const qint64 value = leadingInteger(text);
    if (value > qint64(std::numeric_limits<quint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (value < qint64(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    // Going through quint32 keeps the bit pattern: "4294967295" gives -1, while "4294967296" was
    // already clamped to 2147483647 above.
    return static_cast<qint32>(static_cast<quint32>(value));
}

IotTypeParts splitIotTypeCode(qint32 code)
{
    // Unsigned, so that the shift brings in zeros and not sign bits: 131075 (0x00020003) gives 2
    // and 3, and -1 gives 65535 twice.
    const auto bits = static_cast<quint32>(code);
    return {static_cast<qint32>(bits >> kSubTypeBits), static_cast<qint32>(bits & kSubTypeMask)};
}

std::optional<HostNameItems> parseHostNameReply(const QString &text)
{
    if (text.size() < kShortestHostNameReply)
        return std::nullopt;
    HostNameItems items;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        while (i < n && isBlank(text.at(i)))
            ++i;
        const qsizetype start = i;
        while (i < n && !isBlank(text.at(i)))
            ++i;
        const QString item = text.mid(start, i - start);
        // The first "=" splits the item, so "hostName=a=b" gives the value "a=b". When a key comes
        // twice, the last one wins.
        const qsizetype equals = item.indexOf(kItemSeparator);
        if (equals < 0)
            continue;
        const QString key = item.left(equals);
        const QString value = item.mid(equals + 1);
        if (key == kHostNameKey)
            items.hostName = value;
        else if (key == kIotTypeKey)
            items.iotType = parseIotTypeReply(value);
        else if (key == kIotSubTypeKey)
            items.iotSubType = parseIotTypeReply(value);
    }
    return items;
}

bool isIdlePapStatus(const QByteArray &output)
{
    return output == QByteArrayLiteral("status: idle\n") || output == QByteArrayLiteral("status: Idle\n");
}

QStringList parseZoneListReply(const std::optional<QString> &text)
{
    if (!text)
        return {kMyZone};
    // "A\nB\n" splits into "A", "B" and an empty piece. An empty text still gives one piece, so
    // removeLast has something to remove and the answer is an empty list.
    QStringList lines = text->split(u'\n');
    lines.removeLast(); // the piece after the last line feed
    return lines;
}

} // namespace papwick
