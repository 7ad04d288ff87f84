// Replies of the resource service, read by the operation they answer and flattened
// into rows as the queries do. The operation is the first whose response element
// the input names (so the recorded replies seed each one), else one chosen by the
// input's size; any bytes give body parts or a parse error, never a crash. Where a
// whole-document read of the same bytes accepts the reply too, both give the same
// body parts (each written back as XML and compared).

#include "FuzzSupport.h"

#include "Common/WebService/PrintService/PrintServiceSoap.h"
#include "Common/WebService/PrintService/ResourceRowsReader.h"
#include "Common/WebService/PrintService/SoapValues.h"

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

using BodyParts = QList<std::shared_ptr<soap::SoapObject>>;

/// The reply read as one document tree, Body by Body as the stream reads it; nothing
/// when the whole-document read refuses it.
std::optional<std::optional<BodyParts>> readWhole(const PrintServiceSoapOperation &op, const QByteArray &reply)
{
    const soap::XmlDocument doc = soap::parseUntrusted(reply);
    xmlNode *root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!root)
        return std::nullopt;
    std::optional<BodyParts> parts;
    for (xmlNode *body = root->children; body; body = body->next) {
        if (body->type != XML_ELEMENT_NODE || !xmlStrEqual(body->name, BAD_CAST "Body"))
            continue;
        BodyParts found;
        for (xmlNode *child = body->children; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE)
                continue;
            std::shared_ptr<soap::SoapObject> part;
            if (xmlStrEqual(child->name, BAD_CAST op.names().responseElement))
                part = op.deserializeResponse(child);
            else if (child->ns && child->ns->prefix && xmlStrEqual(child->ns->prefix, BAD_CAST "soap")
                     && xmlStrEqual(child->name, BAD_CAST "Fault"))
                part = soap::readFault(child);
            if (part)
                found.append(std::move(part));
        }
        parts = std::move(found);
    }
    return parts;
}

/// The body parts written out: records by their own writers, faults field by field.
QByteArray written(const std::optional<BodyParts> &parts)
{
    if (!parts)
        return "no Body";
    QByteArray out;
    const soap::XmlDocument doc(xmlNewDoc(BAD_CAST "1.0"));
    FUZZ_CHECK(doc);
    for (const auto &part : *parts) {
        if (const auto fault = std::dynamic_pointer_cast<soap::Fault>(part)) {
            out += "fault "
                   + QStringList{fault->faultCode, fault->faultString, fault->faultActor, fault->detail}
                         .join(u'|')
                         .toUtf8();
        } else if (const auto record = std::dynamic_pointer_cast<PrintService_Record>(part)) {
            xmlNode *node = record->xmlNodeForDoc(doc.get(), QStringLiteral("part"));
            FUZZ_CHECK(node);
            xmlBufferPtr buffer = xmlBufferCreate();
            xmlNodeDump(buffer, doc.get(), node, 0, 0);
            out += QByteArray(reinterpret_cast<const char *>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
            xmlBufferFree(buffer);
            xmlFreeNode(node);
        }
        out += '\n';
    }
    return out;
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
    if (!response->error) {
        if (const auto whole = readWhole(*op, reply))
            FUZZ_CHECK(written(response->bodyParts) == written(*whole));
    }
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
