// The sixteen operations: their request envelopes (fixed texts, but for the
// job-resource type and the font language) and the names their replies are read by.

#include "Common/WebService/PrintService/PrintServiceSoap.h"

#include "platform/UserDefaults.h"

#include <QLocale>
#include <QVariant>
#include <cmath>
#include <limits>

namespace {

// Opens the envelope and leaves Body open for kEnvelopeEnd to close. The xsi and xsd prefixes are
// declared here because the typed values written by dictElement rely on them.
constexpr char kEnvelopeStart[] =
    "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">"
    "<s:Body xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">";
constexpr char kEnvelopeEnd[] = "</s:Body></s:Envelope>";
constexpr char kResourceSet[] = "SYSTEM_DEFAULT";

// Wraps one operation element in the fixed start and end. The content must be finished markup,
// since it is inserted as it stands; its unprefixed elements fall under the default namespace set
// on the operation element.
QByteArray envelopeFor(const char *operation, const QByteArray &content = {})
{
    QByteArray out(kEnvelopeStart);
    out += '<';
    out += operation;
    out += " xmlns=\"orvanel:vktl\"";
    // An operation without content is written as a self-closing element.
    if (content.isEmpty()) {
        out += "/>";
    } else {
        out += '>' + content + "</" + operation + '>';
    }
    return out + kEnvelopeEnd;
}

// The text is not escaped, so it must hold no markup characters; the callers here pass fixed words
// or a formatted integer.
QByteArray textElement(const char *name, const QByteArray &text)
{
    return QByteArray("<") + name + '>' + text + "</" + name + '>';
}

// One dictionary entry: its key, its XML Schema type with the prefix, and its value as text. The
// pointers are not owned, and none may be null.
struct Pair
{
    const char *key;
    const char *type;
    const char *text;
};

// Writes each pair as an item carrying the key, with a val element inside that carries the type.
// The pairs go out in the order given, and nothing in them is escaped.
QByteArray dictElement(const char *name, std::initializer_list<Pair> pairs)
{
    QByteArray out = QByteArray("<") + name + " d=\"0\">";
    for (const Pair &p : pairs) {
        out += QByteArray("<item key=\"") + p.key + "\"><val xsi:type=\"" + p.type + '"';
        // An empty text gives a self-closing val that still carries its type, as for "ProfileType"
        // in getCmsSpotGetAllListData.
        out += *p.text ? QByteArray(">") + p.text + "</val>" : QByteArray("/>");
        out += "</item>";
    }
    return out + "</" + name + '>';
}

// Built once during static initialisation and shared by the requests that send iotId as a plain
// element rather than as a dictionary entry.
const QByteArray kIotIdOne = textElement("iotId", "1");

/// The font list's language: Japanese when the user's first preferred language is.
/// "AppleLanguages" holds that preference where it is set; on Linux nothing sets
/// it, and the locale's languages (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) are the
/// user's preference instead.
QByteArray fontLanguage()
{
    const QVariantList languages = platform::UserDefaults::standard().arrayForKey(QStringLiteral("AppleLanguages"));
    QString first;
    if (!languages.isEmpty()) {
        // Only the first entry counts, so Japanese further down the list does not change the font
        // language.
        first = languages.first().toString();
    } else if (const QStringList ui = QLocale().uiLanguages(); !ui.isEmpty()) {
        first = ui.first();
    }
    // The test finds "ja" with or without a region after it: "ja-JP" gives "ja-HJP", while
    // "en-GB", or no language at all, gives "en-US".
    return first.contains(QLatin1String("ja")) ? "ja-HJP" : "en-US";
}

// Gives every response type the same signature, returning the common record pointer that
// deserializeResponse has to return.
template <class Response> std::shared_ptr<PrintService_Record> readResponse(xmlNode *node)
{
    return PrintService_Record::deserializeNode<Response>(node);
}

// The domain is the third of an operation's names. The table below picks it line by line: the job
// folder, feeder and stacker lists use the short one, the others the long one.
constexpr char kDomain[] = "PrintServiceSoapResponseXML";
constexpr char kShortDomain[] = "PrintServiceResponseXML";

} // namespace

// Generates what the operations have in common; envelope() is left to be written by hand below. Op
// is both pasted into class names and turned into text, so it must match them letter for letter,
// case included. The synchronous form keeps the operation on the stack for the length of the call
// and passes the service itself as the delegate. The asynchronous form allocates the operation and
// hands over its ownership, since the calling function returns without keeping it; the caller's
// delegate travels as a plain pointer.
#define LP_PS_NAMES(Op, Element, Response, Domain)                                                                    \
    PrintServiceSoapOperation::Names PrintServiceSoap_##Op::names() const                                             \
    {                                                                                                                 \
        return {#Op, Element, Domain};                                                                                \
    }                                                                                                                 \
    std::shared_ptr<PrintService_Record> PrintServiceSoap_##Op::deserializeResponse(xmlNode *node) const              \
    {                                                                                                                 \
        return readResponse<Response>(node);                                                                          \
    }                                                                                                                 \
    std::shared_ptr<PrintService_ResponseRecord> PrintServiceSoap_##Op::newResponse() const                           \
    {                                                                                                                 \
        return std::make_shared<Response>();                                                                          \
    }                                                                                                                 \
    std::shared_ptr<PrintServiceSoapResponse> PrintServiceSoap::Op##UsingParameters(                                  \
        std::shared_ptr<PrintService_##Op> parameters)                                                                \
    {                                                                                                                 \
        PrintServiceSoap_##Op operation(this, this, std::move(parameters));                                           \
        return performSynchronousOperation(operation);                                                                \
    }                                                                                                                 \
    void PrintServiceSoap::Op##AsyncUsingParameters(std::shared_ptr<PrintService_##Op> parameters,                    \
                                                    PrintServiceSoapResponseDelegate *delegate)                       \
    {                                                                                                                 \
        performAsynchronousOperation(std::make_unique<PrintServiceSoap_##Op>(this, delegate, std::move(parameters))); \
    }

// The reply element is spelled out because it cannot be derived from the operation:
// getPrePostDeviceList is answered by "getPrePostDeviceResponse", and getJobFolderList by
// "GetJobFolderListResponse" with a capital G. A new line here also needs its envelope() below and
// its record's field declaration.
LP_PS_NAMES(getDeviceLinkFileList, "getDeviceLinkFileListResponse", PrintService_getDeviceLinkFileListResponse, kDomain)
LP_PS_NAMES(getCMYKInputProfileList, "getCMYKInputProfileListResponse", PrintService_getCMYKInputProfileListResponse,
            kDomain)
LP_PS_NAMES(getRGBInputProfileList, "getRGBInputProfileListResponse", PrintService_getRGBInputProfileListResponse,
            kDomain)
LP_PS_NAMES(getOutputProfileList, "getOutputProfileListResponse", PrintService_getOutputProfileListResponse, kDomain)
LP_PS_NAMES(getFontList, "getFontListResponse", PrintService_getFontListResponse, kDomain)
LP_PS_NAMES(getUserTrcProfileList, "getUserTrcProfileListResponse", PrintService_getUserTrcProfileListResponse, kDomain)
LP_PS_NAMES(getDensityAdjustProfileList, "getDensityAdjustProfileListResponse",
            PrintService_getDensityAdjustProfileListResponse, kDomain)
LP_PS_NAMES(getCalibFileList, "getCalibFileListResponse", PrintService_getCalibFileListResponse, kDomain)
LP_PS_NAMES(GetJobResourceList, "GetJobResourceListResponse", PrintService_GetJobResourceListResponse, kDomain)
LP_PS_NAMES(getColorSubstListData, "getColorSubstListDataResponse", PrintService_getColorSubstListDataResponse, kDomain)
LP_PS_NAMES(getSpotColorAllInfoListData, "getSpotColorAllInfoListDataResponse",
            PrintService_getSpotColorAllInfoListDataResponse, kDomain)
LP_PS_NAMES(getCmsSpotGetAllListData, "getCmsSpotGetAllListDataResponse", PrintService_getCmsSpotGetAllListDataResponse,
            kDomain)
LP_PS_NAMES(getPrePostDeviceList, "getPrePostDeviceResponse", PrintService_getPrePostDeviceResponse, kDomain)
LP_PS_NAMES(getJobFolderList, "GetJobFolderListResponse", PrintService_GetJobFolderListResponse, kShortDomain)
LP_PS_NAMES(getFeederInfoList, "getFeederInfoListResponse", PrintService_getFeederInfoListResponse, kShortDomain)
LP_PS_NAMES(getStackerInfoList, "getStackerInfoListResponse", PrintService_getStackerInfoListResponse, kShortDomain)
#undef LP_PS_NAMES

QByteArray PrintServiceSoap_getDeviceLinkFileList::envelope() const
{
    // Like most envelopes here this one is fixed and does not look at the request's parameters;
    // GetJobResourceList is the one that does.
    return envelopeFor("getDeviceLinkFileList", dictElement("initDict", {{"IotId", "xsd:int", "1"}}));
}

QByteArray PrintServiceSoap_getCMYKInputProfileList::envelope() const
{
    return envelopeFor("getCMYKInputProfileList");
}
QByteArray PrintServiceSoap_getRGBInputProfileList::envelope() const
{
    return envelopeFor("getRGBInputProfileList");
}
QByteArray PrintServiceSoap_getOutputProfileList::envelope() const
{
    return envelopeFor("getOutputProfileList", kIotIdOne);
}

QByteArray PrintServiceSoap_getFontList::envelope() const
{
    // The language is worked out anew for each envelope, so a changed preference shows in the next
    // request.
    return envelopeFor("getFontList", textElement("lang", fontLanguage()));
}

QByteArray PrintServiceSoap_getUserTrcProfileList::envelope() const
{
    // The elements are written in the order in which the request record declares its fields:
    // iotId, then resourceSet.
    return envelopeFor("getUserTrcProfileList", kIotIdOne + textElement("resourceSet", kResourceSet));
}

QByteArray PrintServiceSoap_getDensityAdjustProfileList::envelope() const
{
    return envelopeFor("getDensityAdjustProfileList", kIotIdOne + textElement("resourceSet", kResourceSet));
}

QByteArray PrintServiceSoap_getCalibFileList::envelope() const
{
    // The same key as in getDeviceLinkFileList, but typed as unsignedInt instead of int; the type
    // is part of what is sent, so the two are not interchangeable text.
    return envelopeFor("getCalibFileList", dictElement("initDict", {{"IotId", "xsd:unsignedInt", "1"}}));
}

QByteArray PrintServiceSoap_GetJobResourceList::envelope() const
{
    // Only a whole number reaches the wire, whatever the request holds.
    const double requested = m_parameters && m_parameters->type() ? *m_parameters->type() : 0.0;
    // The range is tested while the value is still a double, because converting one that does not
    // fit a qint32 is undefined behaviour. Both limits are exact as doubles, so the comparison
    // loses nothing at the edges.
    const bool fits = std::isfinite(requested) && requested >= double(std::numeric_limits<qint32>::min())
                      && requested <= double(std::numeric_limits<qint32>::max());
    // The conversion cuts towards zero: 2.9 is sent as 2 and -2.9 as -2. A missing value, a NaN,
    // an infinity or something like 3000000000 is sent as 0.
    const qint32 type = fits ? qint32(requested) : 0;
    return envelopeFor("GetJobResourceList",
                       textElement("type", QByteArray::number(type)) + textElement("select", kResourceSet));
}

QByteArray PrintServiceSoap_getColorSubstListData::envelope() const
{
    // The dictionary element is called "dict" here, where getDeviceLinkFileList and
    // getCalibFileList use "initDict"; the request records declare the same names.
    return envelopeFor("getColorSubstListData", dictElement("dict", {{"IotId", "xsd:int", "1"}}));
}

QByteArray PrintServiceSoap_getSpotColorAllInfoListData::envelope() const
{
    // This key begins with a small i, unlike the "IotId" of getColorSubstListData.
    return envelopeFor("getSpotColorAllInfoListData", dictElement("dict", {{"iotId", "xsd:unsignedInt", "1"}}));
}

QByteArray PrintServiceSoap_getCmsSpotGetAllListData::envelope() const
{
    // Keys are sent letter for letter, so respelling one, "IsWithouDelete" included, changes the
    // request. The values are texts whatever their type says: the number 2 and the boolean true
    // are written as "2" and "true".
    return envelopeFor("getCmsSpotGetAllListData", dictElement("dict", {{"Print", "xsd:string", "1"},
                                                                        {"ColorMode", "xsd:int", "0"},
                                                                        {"ProfileType", "xsd:string", ""},
                                                                        {"ProfileName", "xsd:string", ""},
                                                                        {"Intent", "xsd:int", "2"},
                                                                        {"iotId", "xsd:unsignedInt", "1"},
                                                                        {"IsWithouDelete", "xsd:boolean", "true"}}));
}

QByteArray PrintServiceSoap_getPrePostDeviceList::envelope() const
{
    return envelopeFor("getPrePostDeviceList", kIotIdOne);
}
QByteArray PrintServiceSoap_getJobFolderList::envelope() const
{
    return envelopeFor("getJobFolderList");
}
QByteArray PrintServiceSoap_getFeederInfoList::envelope() const
{
    return envelopeFor("getFeederInfoList", kIotIdOne);
}
QByteArray PrintServiceSoap_getStackerInfoList::envelope() const
{
    return envelopeFor("getStackerInfoList", kIotIdOne);
}
