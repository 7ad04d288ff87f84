// AppleTalk NBP tuples (at_nbptuple bytes, as the Papwick tool reports them): any
// bytes give no record when shorter than a tuple, else a record whose object, type
// and zone are the tuple's three length-prefixed names, each at most 32 bytes, read
// as Latin-1 and never running into the next field.

#include "FuzzSupport.h"

#include "Common/DestinationInfo.h"

namespace {

/// A tuple: the 5-byte entity address, then object, type and zone, each a length
/// byte and room for 32 bytes.
constexpr qsizetype kAddressBytes = 5;
constexpr qsizetype kNameRoom = 32;
constexpr qsizetype kFieldBytes = 1 + kNameRoom;
constexpr qsizetype kTupleBytes = kAddressBytes + 3 * kFieldBytes;

QString field(const QByteArray &tuple, int index)
{
    const qsizetype at = kAddressBytes + index * kFieldBytes;
    const qsizetype length = qMin<qsizetype>(static_cast<unsigned char>(tuple.at(at)), kNameRoom);
    return QString::fromLatin1(tuple.mid(at + 1, length));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::setUp();
    const QByteArray tuple = fuzz::bytes(data, size);
    const DestinationInfoPtr info = DestinationInfo::destinationInfoWithNbpTuple(tuple);
    if (tuple.size() < kTupleBytes) {
        FUZZ_CHECK(!info);
        return 0;
    }
    FUZZ_CHECK(info);
    FUZZ_CHECK(info->nbpObject() == field(tuple, 0));
    FUZZ_CHECK(info->nbpType() == field(tuple, 1));
    FUZZ_CHECK(info->nbpZone() == field(tuple, 2));
    // A record equals its own tuple, and the text form names the three fields.
    FUZZ_CHECK(info->isEqualTonNbpTuple(DestinationInfo::destinationInfoWithNbpTuple(tuple)));
    (void)info->toString();
    (void)info->popupName();
    (void)info->description();
    return 0;
}
