// Replies of the resource service, read by the operation they answer and flattened
// into rows as the queries do. The operation is the first whose response element
// the input names (so the recorded replies seed each one), else one chosen by the
// input's size; any bytes give body parts or a parse error, never a crash.

#include "FuzzSupport.h"

#include "Common/WebService/PrintService/PrintServiceSoap.h"
#include "Common/WebService/PrintService/ResourceRowsReader.h"

#include <functional>
#include <memory>
#include <vector>

namespace {

using Factory = std::function<std::unique_ptr<PrintServiceSoapOperation>()>;

const std::vector<Factory> &operations()
{
    static const std::vector<Factory> all = [] {
        std::vector<Factory> list;
#define LP_FUZZ_OPERATION(Op) \
    list.push_back([] { return std::make_unique<PrintServiceSoap_##Op>(nullptr, nullptr, nullptr); });
        LP_PS_FOR_EACH_OPERATION(LP_FUZZ_OPERATION)
#undef LP_FUZZ_OPERATION
        return list;
    }();
    return all;
}

std::unique_ptr<PrintServiceSoapOperation> operationFor(const QByteArray &reply)
{
    for (const Factory &make : operations()) {
        auto op = make();
        if (reply.contains(op->names().responseElement))
            return op;
    }
    return operations()[size_t(reply.size()) % operations().size()]();
}

/// The flattenings of the queries, over every field a response can carry.
void flatten(const PrintService_ResponseRecord &response)
{
    using namespace printservice;
    const QStringList keySets[] = {
        {QStringLiteral("FileName"), QStringLiteral("Comment"), QStringLiteral("UpdatedDateTime")},
        {QStringLiteral("DisplayName"), QStringLiteral("FontName")},
        {QStringLiteral("JobRecListName"), QStringLiteral("JobRecListComment"),
         QStringLiteral("JobRecListDateTimeValue")},
    };
    ResourceRows rows;
    for (const auto &array :
         {response.arry(), response.ary(), response.resInfo(), response.stdFontList(), response.optFontList()}) {
        for (const QStringList &keys : keySets)
            appendEntryRows(rows, array, keys);
        if (array)
            for (const auto &entry : array->item()) {
                appendStringPairs(rows, asDict(entry), QStringLiteral("Number"));
                (void)asString(entry);
                (void)asArray(entry);
                (void)asPair(entry);
            }
    }
    appendStringPairs(rows, response.dict());
    appendStringPairs(rows, response.dict(), QStringLiteral("Type"));
    if (const auto dict = response.dict())
        for (const auto &value : dict->item())
            if (const auto pair = asPair(value); pair && pair->val())
                if (const auto inner = asArray(*pair->val()))
                    for (const auto &paper : inner->item())
                        appendStringPairs(rows, asDict(paper));
    (void)response.status();
    (void)response.bResult();
    (void)response.nDetail();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::setUp();
    const QByteArray reply = fuzz::bytes(data, size);
    const auto op = operationFor(reply);
    op->connectionDidReceiveData(reply);
    op->readReply();
    const auto response = op->response();
    FUZZ_CHECK(response);
    if (response->error)
        FUZZ_CHECK(!response->bodyParts);
    if (!response->bodyParts)
        return 0;
    for (const auto &part : *response->bodyParts) {
        FUZZ_CHECK(part);
        (void)part->className();
        if (const auto record = std::dynamic_pointer_cast<PrintService_ResponseRecord>(part))
            flatten(*record);
    }
    return 0;
}
