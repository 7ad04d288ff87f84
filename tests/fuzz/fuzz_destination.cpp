// Destination records from outside: the one-line TAB-separated text form (hand-off
// files, droplet arguments) and the stored dictionary form (a plist). Each reads
// without a crash, and what a record writes reads back to the same record.

#include "FuzzSupport.h"

#include "Common/DestinationInfo.h"
#include "Common/NetworkNames.h"
#include "platform/Plist.h"

namespace {

/// Every reader of the record, as the windows and log lines use them.
void touchEverything(const DestinationInfo &info)
{
    (void)info.nbpObject();
    (void)info.nbpType();
    (void)info.nbpZone();
    (void)info.iotType();
    (void)info.iotSubType();
    (void)info.httpDestinationName();
    (void)info.isUseProxy();
    (void)info.proxyHost();
    (void)info.proxyPort();
    (void)info.isUseAuthentication();
    (void)info.userName();
    (void)info.hostName();
    (void)info.objectNameForDisplay();
    (void)info.popupName();
    (void)info.description();
}

void textForm(const QString &text)
{
    const DestinationInfoPtr info = DestinationInfo::destinationInfoWithString(text);
    FUZZ_CHECK(info);
    touchEverything(*info);
    // The text form a record writes is read back to a record that writes it again.
    const QString written = info->toString();
    const DestinationInfoPtr again = DestinationInfo::destinationInfoWithString(written);
    FUZZ_CHECK(again);
    FUZZ_CHECK(again->toString() == written);
    // Control characters never travel in the text form; a record without them
    // comes back as it was.
    const auto clean = [](const QString &value) { return lobpress::withoutControlCharacters(value) == value; };
    if (clean(info->nbpZone()) && clean(info->nbpType()) && clean(info->nbpObject()))
        FUZZ_CHECK(again->isEqualTonNbpTuple(info));
}

void dictionaryForm(const QVariant &stored)
{
    const DestinationInfoPtr info = DestinationInfo::destinationInfoWithDictionary(stored);
    if (!info)
        return;
    touchEverything(*info);
    FUZZ_CHECK(!info->toDictionary().contains(DestinationInfo::kPassword));
    const DestinationInfoPtr copy = info->copy();
    FUZZ_CHECK(copy && copy->dictionary() == info->dictionary());
    // The stored form holds every key but the password, and reads back unchanged.
    const QVariantMap storedForm = info->toDictionary();
    const DestinationInfoPtr again = DestinationInfo::destinationInfoWithDictionary(storedForm);
    FUZZ_CHECK(again && again->toDictionary() == storedForm);
    textForm(info->toString());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::setUp();
    const QByteArray input = fuzz::bytes(data, size);
    textForm(QString::fromUtf8(input));
    if (const auto stored = platform::plist::parse(input))
        dictionaryForm(*stored);
    return 0;
}
