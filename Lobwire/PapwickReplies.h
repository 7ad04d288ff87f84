#pragma once
// What the AppleTalk tool Papwick answers on standard output, read into values.
// The tool lies outside our control, so every reader takes any text and answers
// its documented fallback for text it does not recognise; none of them throws.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace papwick {

/// The zone that stands for "my zone" in every command line and answer.
inline const QString kMyZone = QStringLiteral("*");

/// "--nbp_lookup": the text read as a property list holding an array; its
/// dictionaries (destination records' dictionary form) in order. Anything else,
/// and items of the array that are not dictionaries, give nothing.
QList<QVariantMap> parseNbpLookupReply(const QString &text);

/// "--myzone": the text as it stands, or "*" when there is none or it is empty.
QString parseMyZoneReply(const std::optional<QString> &text);

/// "--iottype": the text's leading decimal integer (white space, an optional sign,
/// digits); 0 without one. A value up to 2^32 - 1 keeps its 32 bits (the device
/// type in the high half may have its top bit set); larger values clamp.
qint32 parseIotTypeReply(const QString &text);

/// The device type (bits 16 to 31) and subtype (bits 0 to 15) of an iottype code.
struct IotTypeParts
{
    qint32 iotType = 0;
    qint32 iotSubType = 0;
};
IotTypeParts splitIotTypeCode(qint32 code);

/// "--hostname": blank-separated items "key=value". Only "hostName", "iotType" and
/// "iotSubType" are taken (the numbers read as leading decimal integers); other
/// keys and items without "=" are ignored.
struct HostNameItems
{
    std::optional<QString> hostName;
    std::optional<qint32> iotType;
    std::optional<qint32> iotSubType;
};
/// nullopt for a text of one character or less: the caller then asks "--iottype".
std::optional<HostNameItems> parseHostNameReply(const QString &text);

/// "--papstatus": whether the printer can take a job now, exactly "status: idle\n"
/// or "status: Idle\n".
bool isIdlePapStatus(const QByteArray &output);

/// atlookup "-z": the lines of the text, without the piece after the last line
/// feed; "*" alone when there is no text.
QStringList parseZoneListReply(const std::optional<QString> &text);

} // namespace papwick
