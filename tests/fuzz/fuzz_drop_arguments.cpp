// The drop command as a script words it: a plist array of the direct parameter
// (a list of documents, or anything else for none) and the labelled parameters
// (a dictionary by term). Any input gives the argument dictionary or an error.

#include "FuzzSupport.h"

#include "platform/sessionbus/DocumentSender.h"
#include "platform/Plist.h"

#include <QVariantList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::setUp();
    const auto parsed = platform::plist::parse(fuzz::bytes(data, size));
    if (!parsed)
        return 0;
    const QVariantList command = parsed->toList();
    std::optional<QStringList> documents;
    if (command.value(0).typeId() == QMetaType::QVariantList)
        documents = command.value(0).toStringList();
    const QVariantMap parameters = command.value(1).toMap();

    QString error;
    const QVariantMap arguments = lobpress::DocumentSender::dropArgumentsFromTerms(documents, parameters, &error);
    if (arguments.isEmpty() && !error.isEmpty())
        return 0;
    FUZZ_CHECK(error.isEmpty());
    FUZZ_CHECK(arguments.size() <= parameters.size() + 1);
    return 0;
}
