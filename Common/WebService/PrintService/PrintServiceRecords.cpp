// The response and request records: read and written by the fields each declares.

#include "Common/WebService/PrintService/PrintServiceTypes.h"
#include "Common/WebService/PrintService/PrintServiceTypes_p.h"

using namespace printservice;
using namespace printservice::detail;

// ---- responses -------------------------------------------------------------------

qint32 PrintService_ResponseRecord::enumFromString(const QString &text) const
{
    // The constructor fixes which enumeration a record uses, so the same text can give different
    // numbers in different records. There is no default case, which lets a compiler warn when an
    // enumerator is added but not handled; the 0 after the switch means no known result.
    switch (m_enumeration) {
    case Enumeration::Service: return PrintService_ServiceResult_enumFromString(text);
    case Enumeration::CmsRes: return PrintService_CmsResResult_enumFromString(text);
    case Enumeration::Resource: return PrintService_ResourceResult_enumFromString(text);
    }
    return 0;
}

QString PrintService_ResponseRecord::stringFromEnum(qint32 value) const
{
    // Must choose the same list as enumFromString for each enumeration, or a status would be
    // written back as another text.
    switch (m_enumeration) {
    case Enumeration::Service: return PrintService_ServiceResult_stringFromEnum(value);
    case Enumeration::CmsRes: return PrintService_CmsResResult_stringFromEnum(value);
    case Enumeration::Resource: return PrintService_ResourceResult_stringFromEnum(value);
    }
    return {};
}

std::shared_ptr<PrintService_PropArray> PrintService_ResponseRecord::arrayField(const char *name) const
{
    // Null comes back alike for a field never read, one read without a usable value, and one that
    // holds another kind of record, so callers cannot tell these apart.
    return std::dynamic_pointer_cast<PrintService_PropArray>(m_objects.value(QLatin1String(name)));
}

std::shared_ptr<PrintService_PropDict> PrintService_ResponseRecord::dictField(const char *name) const
{
    return std::dynamic_pointer_cast<PrintService_PropDict>(m_objects.value(QLatin1String(name)));
}

void PrintService_ResponseRecord::setField(const char *name, std::shared_ptr<PrintService_Record> value)
{
    // Replaces what was stored under the name before. A null value is stored too, and the writer
    // then leaves the field out.
    m_objects.insert(QLatin1String(name), std::move(value));
}

// Goes by the elements present, not by the declaration: unknown elements are passed over, the
// order does not matter, a repeated field keeps its last value, and a field with no element keeps
// what it held before.
void PrintService_ResponseRecord::deserializeElementsFromNode(xmlNode *node)
{
    for (xmlNode *c = node->children; c; c = c->next)
        if (const Field *f = isElement(c) ? fieldNamed(c->name) : nullptr)
            readField(*f, c);
}

// A linear search, as a record declares four fields at most. The comparison is exact and takes in
// no namespace prefix, because libxml2 keeps the prefix apart from the name. The result points
// into m_fields.
const PrintService_ResponseRecord::Field *PrintService_ResponseRecord::fieldNamed(const xmlChar *name) const
{
    for (const Field &f : m_fields)
        if (xmlStrEqual(name, xc(f.name)))
            return &f;
    return nullptr;
}

void PrintService_ResponseRecord::readField(const Field &f, xmlNode *c)
{
    switch (f.kind) {
    case FieldKind::Array:
    case FieldKind::Dict: {
        // The field's kind picks the reader, so an array is read as an array and a dictionary as a
        // dictionary.
        const auto v = f.kind == FieldKind::Array ? readTyped(c, &readRecordValue<PrintService_PropArray>)
                                                  : readTyped(c, &readRecordValue<PrintService_PropDict>);
        // Two things can be missing: the value as a whole, or a record inside it. Either way null
        // is stored, which clears an earlier value.
        const auto *r = v ? std::get_if<std::shared_ptr<PrintService_Record>>(&*v) : nullptr;
        setField(f.name, r ? *r : nullptr);
        break;
    }
    case FieldKind::Status:
    // Both kinds share m_status, so a record should declare one of them, as those below do. An
    // element without text is looked up as an empty text, which is in none of the lists and gives
    // 0.
    case FieldKind::Result: m_status = enumFromString(soap::elementText(c).value_or(QString())); break;
    case FieldKind::BResult: m_bResult = soap::readBoolean(c); break;
    case FieldKind::NDetail: m_nDetail = soap::readNumber(c); break;
    }
}

// Writes in the order of the declaration, whatever the order in which the fields were read, and
// leaves out those without a value.
void PrintService_ResponseRecord::addElementsToNode(xmlNode *node) const
{
    for (const Field &f : m_fields) {
        const QString name = QString::fromLatin1(f.name);
        xmlNode *child = nullptr;
        switch (f.kind) {
        case FieldKind::Array:
        case FieldKind::Dict:
            if (const auto r = m_objects.value(name))
                child = r->xmlNodeForDoc(node->doc, name);
            break;
        case FieldKind::Status:
        case FieldKind::Result:
            // 0 has no text to write. A reply whose status text was not listed therefore loses its
            // status element when written back.
            if (m_status != 0)
                child = soap::writeString(node->doc, name, stringFromEnum(m_status));
            break;
        case FieldKind::BResult:
            // Tests whether a value is present, not what it is, so a stored false is still
            // written.
            if (m_bResult)
                child = soap::writeBoolean(node->doc, name, *m_bResult);
            break;
        case FieldKind::NDetail:
            if (m_nDetail)
                child = soap::writeNumber(node->doc, name, *m_nDetail);
            break;
        }
        if (child)
            xmlAddChild(node, child);
    }
}

// ---- requests --------------------------------------------------------------------

void PrintService_RequestRecord::deserializeElementsFromNode(xmlNode *node)
{
    // Works as in the responses, but the fields are also told apart by name, because two
    // dictionaries and three texts each have a member of their own.
    for (xmlNode *c = node->children; c; c = c->next) {
        if (!isElement(c))
            continue;
        const QString name = soap::localName(c);
        for (const Field &f : m_fields) {
            if (name != QLatin1String(f.name))
                continue;
            if (f.kind == FieldKind::Dict) {
                const auto v = readTyped(c, &readRecordValue<PrintService_PropDict>);
                // A value that cannot be read, or is not a dictionary, sets the member to null
                // rather than leaving the old one.
                auto dict = v ? asDict(*v) : nullptr;
                (name == QLatin1String("initDict") ? m_initDict : m_dict) = std::move(dict);
            } else if (f.kind == FieldKind::Text) {
                auto text = soap::readString(c);
                // "select" has no test of its own: it is what remains after the other two. A new
                // Text field needs a branch here and in addElementsToNode, or it would overwrite
                // m_select.
                if (name == QLatin1String("lang"))
                    m_lang = text;
                else if (name == QLatin1String("resourceSet"))
                    m_resourceSet = text;
                else
                    m_select = text;
            } else if (f.kind == FieldKind::Number) {
                m_type = soap::readNumber(c);
            } // iotId is recognised and not kept
            // Ends the search through the declared fields, not the walk over the child elements.
            break;
        }
    }
}

void PrintService_RequestRecord::addElementsToNode(xmlNode *node) const
{
    for (const Field &f : m_fields) {
        const QString name = QString::fromLatin1(f.name);
        xmlNode *child = nullptr;
        switch (f.kind) {
        case FieldKind::Dict: {
            // The choice of member mirrors the one made on reading; the two must change together,
            // or a dictionary would come back under the other name.
            const auto &dict = name == QLatin1String("initDict") ? m_initDict : m_dict;
            if (dict)
                child = dict->xmlNodeForDoc(node->doc, name);
            break;
        }
        case FieldKind::Text: {
            // The same fallback to m_select as on reading, bound by reference so that no text is
            // copied.
            const auto &text = name == QLatin1String("lang")          ? m_lang
                               : name == QLatin1String("resourceSet") ? m_resourceSet
                                                                      : m_select;
            if (text)
                child = soap::writeString(node->doc, name, *text);
            break;
        }
        case FieldKind::Number:
            if (m_type)
                child = soap::writeNumber(node->doc, name, *m_type);
            break;
        // Nothing was kept on reading, so nothing is written: a request read and written back
        // loses its iotId.
        case FieldKind::IotId: break;
        }
        if (child)
            xmlAddChild(node, child);
    }
}

// ---- record declarations ---------------------------------------------------------

namespace {
using RF = PrintService_ResponseRecord::FieldKind;
using RE = PrintService_ResponseRecord::Enumeration;
using QF = PrintService_RequestRecord::FieldKind;
} // namespace

// The braced pairs become the record's field list, and their order is the order of writing. A
// field left out here is ignored on reading and never written, without any error.
#define LP_PS_RESPONSE(Name, Enum, ...) \
    Name::Name() : PrintService_ResponseRecord({__VA_ARGS__}, RE::Enum) {}
// The enumeration must fit the operation, since it decides what a status number means: "Error" is
// 2 under CmsRes and Resource but 41 under Service. The field names also differ from reply to
// reply ("arry", "resInfo", "ary", "dict"), and arrayField and dictField have to be asked for
// exactly these.
LP_PS_RESPONSE(PrintService_getDeviceLinkFileListResponse, CmsRes, {"arry", RF::Array}, {"status", RF::Status})
LP_PS_RESPONSE(PrintService_getCMYKInputProfileListResponse, Resource, {"resInfo", RF::Array}, {"status", RF::Status})
LP_PS_RESPONSE(PrintService_getRGBInputProfileListResponse, Resource, {"resInfo", RF::Array}, {"status", RF::Status})
LP_PS_RESPONSE(PrintService_getOutputProfileListResponse, Resource, {"resInfo", RF::Array}, {"status", RF::Status})
LP_PS_RESPONSE(PrintService_getFontListResponse, Service, {"result", RF::Result}, {"stdFontList", RF::Array},
               {"optFontList", RF::Array})
LP_PS_RESPONSE(PrintService_getUserTrcProfileListResponse, Resource, {"resInfo", RF::Array}, {"status", RF::Status})
LP_PS_RESPONSE(PrintService_getDensityAdjustProfileListResponse, Resource, {"resInfo", RF::Array},
               {"status", RF::Status})
LP_PS_RESPONSE(PrintService_getCalibFileListResponse, Resource, {"arry", RF::Array}, {"status", RF::Status})
LP_PS_RESPONSE(PrintService_GetJobResourceListResponse, Service, {"resInfo", RF::Array}, {"status", RF::Status},
               {"bResult", RF::BResult}, {"nDetail", RF::NDetail})
LP_PS_RESPONSE(PrintService_getColorSubstListDataResponse, Resource, {"resInfo", RF::Array}, {"status", RF::Status})
LP_PS_RESPONSE(PrintService_getSpotColorAllInfoListDataResponse, Resource, {"resInfo", RF::Array},
               {"status", RF::Status})
LP_PS_RESPONSE(PrintService_getCmsSpotGetAllListDataResponse, Service, {"resInfo", RF::Array}, {"status", RF::Status})
LP_PS_RESPONSE(PrintService_getPrePostDeviceResponse, Service, {"dict", RF::Dict}, {"status", RF::Status})
LP_PS_RESPONSE(PrintService_GetJobFolderListResponse, Service, {"dict", RF::Dict}, {"status", RF::Status})
LP_PS_RESPONSE(PrintService_getFeederInfoListResponse, Service, {"ary", RF::Array}, {"status", RF::Status})
LP_PS_RESPONSE(PrintService_getStackerInfoListResponse, Service, {"ary", RF::Array}, {"status", RF::Status})
#undef LP_PS_RESPONSE

#define LP_PS_REQUEST(Name, ...) \
    Name::Name() : PrintService_RequestRecord({__VA_ARGS__}) {}
LP_PS_REQUEST(PrintService_getDeviceLinkFileList, {"initDict", QF::Dict})
LP_PS_REQUEST(PrintService_getCMYKInputProfileList)
LP_PS_REQUEST(PrintService_getRGBInputProfileList)
LP_PS_REQUEST(PrintService_getOutputProfileList, {"iotId", QF::IotId})
LP_PS_REQUEST(PrintService_getFontList, {"lang", QF::Text})
LP_PS_REQUEST(PrintService_getUserTrcProfileList, {"iotId", QF::IotId}, {"resourceSet", QF::Text})
LP_PS_REQUEST(PrintService_getDensityAdjustProfileList, {"iotId", QF::IotId}, {"resourceSet", QF::Text})
LP_PS_REQUEST(PrintService_getCalibFileList, {"initDict", QF::Dict})
LP_PS_REQUEST(PrintService_GetJobResourceList, {"type", QF::Number}, {"select", QF::Text})
LP_PS_REQUEST(PrintService_getColorSubstListData, {"dict", QF::Dict})
LP_PS_REQUEST(PrintService_getSpotColorAllInfoListData, {"dict", QF::Dict})
LP_PS_REQUEST(PrintService_getCmsSpotGetAllListData, {"dict", QF::Dict})
LP_PS_REQUEST(PrintService_getPrePostDeviceList, {"iotId", QF::IotId})
LP_PS_REQUEST(PrintService_getJobFolderList)
LP_PS_REQUEST(PrintService_getFeederInfoList, {"iotId", QF::IotId})
LP_PS_REQUEST(PrintService_getStackerInfoList, {"iotId", QF::IotId})
#undef LP_PS_REQUEST
