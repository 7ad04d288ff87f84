// The AppleTalk tool's answers: the lookup's property list, the device-type
// integer, the host-name items, the printer status, the zone list and the default
// zone, read from any bytes the tool may write. Each reader answers its fallback
// for what it does not recognise, and what it answers keeps its promises.

#include "FuzzSupport.h"

#include "Common/DestinationInfo.h"
#include "Lobwire/PapwickReplies.h"
#include "platform/TextEncoding.h"

namespace {

void readAll(const QString &text)
{
    for (const QVariantMap &record : papwick::parseNbpLookupReply(text)) {
        // Each dictionary of a lookup becomes a destination record, as the chooser makes them.
        const DestinationInfoPtr info = DestinationInfo::destinationInfoWithDictionary(record);
        FUZZ_CHECK(info);
        (void)info->nbpObject();
        (void)info->iotType();
        (void)info->hostName();
        (void)info->toString();
    }

    const qint32 code = papwick::parseIotTypeReply(text);
    const papwick::IotTypeParts parts = papwick::splitIotTypeCode(code);
    FUZZ_CHECK(parts.iotType >= 0 && parts.iotType <= 0xFFFF && parts.iotSubType >= 0 && parts.iotSubType <= 0xFFFF);
    FUZZ_CHECK(static_cast<qint32>((static_cast<quint32>(parts.iotType) << 16) | static_cast<quint32>(parts.iotSubType))
               == code);

    if (const auto items = papwick::parseHostNameReply(text)) {
        FUZZ_CHECK(text.size() > 1);
        if (items->hostName)
            FUZZ_CHECK(!items->hostName->contains(u' ') && !items->hostName->contains(u'\n'));
    } else {
        FUZZ_CHECK(text.size() <= 1);
    }

    for (const QString &zone : papwick::parseZoneListReply(text))
        FUZZ_CHECK(!zone.contains(u'\n'));
    FUZZ_CHECK(!papwick::parseMyZoneReply(text).isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::setUp();
    const QByteArray input = fuzz::bytes(data, size);
    const bool idle = papwick::isIdlePapStatus(input);
    FUZZ_CHECK(idle == (input == "status: idle\n" || input == "status: Idle\n"));
    // The wrapper hands on only output that is UTF-8; the readers take any text all the same.
    if (const std::optional<QString> text = platform::decode(input, platform::TextEncoding::UTF8))
        readAll(*text);
    readAll(platform::decodeLossy(input, platform::TextEncoding::UTF8));
    return 0;
}
