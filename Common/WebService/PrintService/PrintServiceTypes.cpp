#include "Common/WebService/PrintService/PrintServiceTypes.h"
#include "Common/WebService/PrintService/PrintServiceTypes_p.h"

#include <QVarLengthArray>
#include <cstring>
#include <mutex>
#include <vector>

using namespace printservice::detail;

namespace {
using Factory = std::shared_ptr<PrintService_Record> (*)();
template <class T> std::shared_ptr<PrintService_Record> make()
{
    return std::make_shared<T>();
}

const QHash<QString, Factory> &factories()
{
#define LP_PS_ENTRY(Name) {QStringLiteral(#Name), &make<Name>},
    static const QHash<QString, Factory> table{
        LP_PS_ENTRY(PrintService_PropKeyValue) LP_PS_ENTRY(PrintService_PropDict) LP_PS_ENTRY(PrintService_PropArray)
            LP_PS_ENTRY(PrintService_getDeviceLinkFileListResponse) LP_PS_ENTRY(
                PrintService_getCMYKInputProfileListResponse) LP_PS_ENTRY(PrintService_getRGBInputProfileListResponse)
                LP_PS_ENTRY(PrintService_getOutputProfileListResponse) LP_PS_ENTRY(
                    PrintService_getFontListResponse) LP_PS_ENTRY(PrintService_getUserTrcProfileListResponse)
                    LP_PS_ENTRY(PrintService_getDensityAdjustProfileListResponse) LP_PS_ENTRY(
                        PrintService_getCalibFileListResponse) LP_PS_ENTRY(PrintService_GetJobResourceListResponse)
                        LP_PS_ENTRY(PrintService_getColorSubstListDataResponse)
                            LP_PS_ENTRY(PrintService_getSpotColorAllInfoListDataResponse) LP_PS_ENTRY(
                                PrintService_getCmsSpotGetAllListDataResponse)
                                LP_PS_ENTRY(PrintService_getPrePostDeviceResponse) LP_PS_ENTRY(
                                    PrintService_GetJobFolderListResponse)
                                    LP_PS_ENTRY(PrintService_getFeederInfoListResponse) LP_PS_ENTRY(
                                        PrintService_getStackerInfoListResponse)
                                        LP_PS_ENTRY(PrintService_getDeviceLinkFileList) LP_PS_ENTRY(
                                            PrintService_getCMYKInputProfileList)
                                            LP_PS_ENTRY(PrintService_getRGBInputProfileList) LP_PS_ENTRY(
                                                PrintService_getOutputProfileList) LP_PS_ENTRY(PrintService_getFontList)
                                                LP_PS_ENTRY(PrintService_getUserTrcProfileList)
                                                    LP_PS_ENTRY(PrintService_getDensityAdjustProfileList)
                                                        LP_PS_ENTRY(PrintService_getCalibFileList) LP_PS_ENTRY(
                                                            PrintService_GetJobResourceList)
                                                            LP_PS_ENTRY(PrintService_getColorSubstListData) LP_PS_ENTRY(
                                                                PrintService_getSpotColorAllInfoListData)
                                                                LP_PS_ENTRY(PrintService_getCmsSpotGetAllListData)
                                                                    LP_PS_ENTRY(PrintService_getPrePostDeviceList)
                                                                        LP_PS_ENTRY(PrintService_getJobFolderList)
                                                                            LP_PS_ENTRY(PrintService_getFeederInfoList)
                                                                                LP_PS_ENTRY(
                                                                                    PrintService_getStackerInfoList)};
#undef LP_PS_ENTRY
    return table;
}
} // namespace

namespace printservice {

const QString *asString(const PrintService_Value &value)
{
    return std::get_if<QString>(&value);
}

std::shared_ptr<PrintService_PropDict> asDict(const PrintService_Value &value)
{
    const auto *r = std::get_if<std::shared_ptr<PrintService_Record>>(&value);
    return r ? std::dynamic_pointer_cast<PrintService_PropDict>(*r) : nullptr;
}

std::shared_ptr<PrintService_PropArray> asArray(const PrintService_Value &value)
{
    const auto *r = std::get_if<std::shared_ptr<PrintService_Record>>(&value);
    return r ? std::dynamic_pointer_cast<PrintService_PropArray>(*r) : nullptr;
}

std::shared_ptr<PrintService_PropKeyValue> asPair(const PrintService_Value &value)
{
    const auto *r = std::get_if<std::shared_ptr<PrintService_Record>>(&value);
    return r ? std::dynamic_pointer_cast<PrintService_PropKeyValue>(*r) : nullptr;
}

void registerServiceNamespaces()
{
    static std::once_flag once;
    std::call_once(once, [] {
        soap::ensureParserReady();
        soap::registerNamespacePrefix(QString::fromLatin1(soap::kSchemaNamespace), QStringLiteral("xsd"));
        soap::registerNamespacePrefix(QString::fromLatin1(kServiceNamespace), QString::fromLatin1(kServicePrefix));
        soap::registerNamespacePrefix(QString::fromLatin1(soap::kEnvelopeNamespace), QStringLiteral("SOAPENV"));
        soap::registerNamespacePrefix(QString::fromLatin1(soap::kEncodingNamespace), QStringLiteral("SOAPENC"));
        soap::registerNamespacePrefix(QString::fromLatin1(soap::kSchemaInstanceNamespace), QStringLiteral("xsi"));
    });
}

std::shared_ptr<PrintService_Record> makeRecord(const QString &className)
{
    const auto f = factories().value(className);
    return f ? f() : nullptr;
}

std::optional<PrintService_Value> readStringValue(xmlNode *node)
{
    auto text = soap::readString(node);
    if (!text)
        return std::nullopt;
    return PrintService_Value(std::move(*text));
}

namespace {
/// The type attribute's text, without a copy when it is one text node (as a parser
/// makes it); else in `copy`.
const char *typeText(const xmlNode *node, QByteArray &copy)
{
    // Asked of every element of a reply: the attributes are walked here, the name
    // compared before the namespace, with the C library's string compare. A type
    // only a document type declaration could give is asked of libxml2.
    const xmlAttr *attr = nullptr;
    for (const xmlAttr *a = node->type == XML_ELEMENT_NODE ? node->properties : nullptr; a && !attr; a = a->next)
        if (a->ns && a->ns->href && std::strcmp(reinterpret_cast<const char *>(a->name), "type") == 0
            && std::strcmp(reinterpret_cast<const char *>(a->ns->href), soap::kSchemaInstanceNamespace) == 0)
            attr = a;
    if (!attr && node->doc && (node->doc->intSubset || node->doc->extSubset))
        attr = xmlHasNsProp(node, xc("type"), xc(soap::kSchemaInstanceNamespace));
    if (!attr)
        return nullptr;
    const xmlNode *text = attr->children;
    if (text && !text->next && text->type == XML_TEXT_NODE && text->content)
        return reinterpret_cast<const char *>(text->content);
    copy = soap::attribute(node, "type", soap::kSchemaInstanceNamespace).value_or(QString()).toUtf8();
    return copy.constData();
}

/// The class a type names, and the maker of its records (null when it names none).
struct TypedClass
{
    QString name;
    Factory factory = nullptr;
};

TypedClass typedClassNamed(QString name)
{
    const Factory factory = factories().value(name);
    return {std::move(name), factory};
}

/// Every typed element of a reply asks for its class, mostly of the same few types:
/// the class found for a namespace and local name, and its maker, are kept while
/// the registry stays.
TypedClass classFor(const char *namespaceUri, const char *localName)
{
    struct Known
    {
        QByteArray uri;
        QByteArray local;
        TypedClass typed;
    };
    thread_local quint64 generation = 0;
    thread_local std::vector<Known> known;
    if (const quint64 now = soap::namespaceRegistryGeneration(); now != generation) {
        known.clear();
        generation = now;
    }
    for (const Known &k : known)
        if (std::strcmp(k.local.constData(), localName) == 0 && std::strcmp(k.uri.constData(), namespaceUri) == 0)
            return k.typed;
    // Only a type not known yet asks the registry, so only then need the service's
    // prefixes be in it (a first registration starts the list afresh next time).
    registerServiceNamespaces();
    const auto registered = soap::prefixForNamespace(QString::fromUtf8(namespaceUri));
    TypedClass typed = typedClassNamed(registered ? *registered + QLatin1Char('_') + QString::fromUtf8(localName)
                                                  : QString(QLatin1String("")));
    constexpr size_t kMostKnown = 64; // a reply naming ever new types gains nothing from keeping them
    if (known.size() < kMostKnown)
        known.push_back({namespaceUri, localName, typed});
    return typed;
}

/// The class a typed reading of the element picks (typedClassOf), with its maker.
std::optional<TypedClass> typedClass(const xmlNode *node)
{
    QByteArray copy;
    const char *type = typeText(node, copy);
    if (!type)
        return std::nullopt;
    const char *colon = std::strchr(type, ':');
    if (!colon)
        return typedClassNamed(QString::fromUtf8(type));
    // Prefixes are short: no allocation for one.
    QVarLengthArray<char, 32> prefix(colon - type + 1);
    std::memcpy(prefix.data(), type, size_t(colon - type));
    prefix[colon - type] = '\0';
    const xmlNs *ns = xmlSearchNs(node->doc, const_cast<xmlNode *>(node), colon == type ? nullptr : xc(prefix.data()));
    if (!ns || !ns->href)
        return TypedClass{QString(QLatin1String(""))};
    return classFor(reinterpret_cast<const char *>(ns->href), colon + 1);
}
} // namespace

std::optional<QString> typedClassOf(const xmlNode *node)
{
    auto typed = typedClass(node);
    if (!typed)
        return std::nullopt;
    return std::move(typed->name);
}

namespace {
/// Typed readings in progress on this thread: a record's reader reads its typed
/// children through readTyped, one level of the reply per call.
thread_local int t_typedDepth = 0;
} // namespace

std::optional<PrintService_Value> readTyped(xmlNode *node, const ElementReader &fallback)
{
    // Every tree read comes from a parser that keeps nesting within bounds; the
    // readers keep their own bound all the same, so no tree makes them recurse
    // without one.
    if (t_typedDepth >= kMaxTypedDepth)
        return std::nullopt;
    const auto typed = typedClass(node);
    if (!typed)
        return fallback(node);
    auto record = typed->factory ? typed->factory() : nullptr;
    if (!record)
        return std::nullopt;
    struct Level
    {
        Level() { ++t_typedDepth; }
        ~Level() { --t_typedDepth; }
        Level(const Level &) = delete;
        Level &operator=(const Level &) = delete;
    } level;
    record->deserializeAttributesFromNode(node);
    record->deserializeElementsFromNode(node);
    return PrintService_Value(std::move(record));
}

} // namespace printservice

using namespace printservice;

// ---- writing ---------------------------------------------------------------------

xmlNode *PrintService_Record::xmlNodeForDoc(xmlDoc *doc, const QString &elementName) const
{
    const QByteArray name = elementName.toUtf8();
    xmlNode *node = xmlNewDocNode(doc, nullptr, xc(name.constData()), nullptr);
    if (!node)
        return nullptr;
    xmlNode *root = xmlDocGetRootElement(doc);
    // The type attribute names the xsi namespace and the "PrintService" prefix: both
    // must be in scope, or the written text cannot be read back.
    xmlNs *xsi = root ? xmlSearchNs(doc, root, xc("xsi")) : nullptr;
    if (!xsi)
        xsi = xmlNewNs(node, xc(soap::kSchemaInstanceNamespace), xc("xsi"));
    if (!root || !xmlSearchNs(doc, root, xc(kServicePrefix)))
        xmlNewNs(node, xc(kServiceNamespace), xc(kServicePrefix));
    const QString cls = className();
    const QString typeName = QLatin1String(kServicePrefix) + QLatin1Char(':')
                             + (cls.startsWith(QLatin1String("PrintService_")) ? cls.mid(13) : cls);
    const QByteArray typeBytes = typeName.toUtf8();
    xmlNewNsProp(node, xsi, xc("type"), xc(typeBytes.constData()));
    addAttributesToNode(node);
    if (writesElements())
        addElementsToNode(node);
    return node;
}

namespace printservice::detail {
void appendValue(xmlNode *parent, const char *name, const PrintService_Value &value)
{
    xmlNode *child = nullptr;
    if (const QString *s = asString(value))
        child = soap::writeString(parent->doc, QString::fromLatin1(name), *s);
    else if (const auto &r = std::get<std::shared_ptr<PrintService_Record>>(value))
        child = r->xmlNodeForDoc(parent->doc, QString::fromLatin1(name));
    if (child)
        xmlAddChild(parent, child);
}
} // namespace printservice::detail

// ---- property types --------------------------------------------------------------

namespace {
/// The key's string. Every entry of a list names the same few keys: the last keys
/// read are kept per thread, and a key read again shares its string instead of
/// taking a new one.
QString sharedKey(const char *utf8)
{
    struct Kept
    {
        QByteArray bytes;
        QString text;
    };
    constexpr size_t kKeptKeys = 16;
    constexpr size_t kLongestKeptKey = 64;
    thread_local std::vector<Kept> kept;
    thread_local size_t oldest = 0;
    for (const Kept &k : kept)
        if (std::strcmp(k.bytes.constData(), utf8) == 0)
            return k.text;
    QString text = QString::fromUtf8(utf8);
    if (std::strlen(utf8) > kLongestKeptKey)
        return text;
    if (kept.size() < kKeptKeys) {
        kept.push_back({QByteArray(utf8), text});
    } else {
        kept[oldest] = {QByteArray(utf8), text};
        oldest = (oldest + 1) % kKeptKeys;
    }
    return text;
}
} // namespace

void PrintService_PropKeyValue::deserializeAttributesFromNode(xmlNode *node)
{
    if (const xmlChar *text = soap::plainAttributeText(node, "key"))
        m_key = sharedKey(reinterpret_cast<const char *>(text));
    else if (auto k = soap::attribute(node, "key"))
        m_key = std::move(k);
}

void PrintService_PropKeyValue::deserializeElementsFromNode(xmlNode *node)
{
    for (xmlNode *c = node->children; c; c = c->next) {
        if (!isElement(c))
            continue;
        if (auto text = soap::elementText(c))
            m_val = PrintService_Value(std::move(*text));
        if (nameIs(c, "val")) {
            if (auto v = readTyped(c, &readStringValue))
                m_val = std::move(v);
        }
    }
}

QVariantMap PrintService_PropKeyValue::attributes() const
{
    QVariantMap map;
    if (m_key)
        map.insert(QStringLiteral("key"), *m_key);
    return map;
}

void PrintService_PropKeyValue::addAttributesToNode(xmlNode *node) const
{
    if (m_key)
        setAttribute(node, "key", *m_key);
}

void PrintService_PropKeyValue::addElementsToNode(xmlNode *node) const
{
    if (m_val)
        appendValue(node, "val", *m_val);
}

void PrintService_PropList::deserializeAttributesFromNode(xmlNode *node)
{
    if (auto d = soap::attribute(node, "d"))
        m_d = d->trimmed().toLongLong();
}

QVariantMap PrintService_PropList::attributes() const
{
    QVariantMap map;
    if (m_d)
        map.insert(QStringLiteral("d"), *m_d);
    return map;
}

void PrintService_PropList::addAttributesToNode(xmlNode *node) const
{
    if (m_d)
        setAttribute(node, "d", QString::number(*m_d));
}

void PrintService_PropList::addElementsToNode(xmlNode *node) const
{
    for (const auto &value : m_item)
        appendValue(node, "item", value);
}

namespace {
/// Element children: the most items a list read from the element can hold, so that
/// its item list is allocated once.
qsizetype elementChildCount(const xmlNode *node)
{
    qsizetype count = 0;
    for (const xmlNode *c = node->children; c; c = c->next)
        count += isElement(c) ? 1 : 0;
    return count;
}
} // namespace

void PrintService_PropList::reserveItemsFor(const xmlNode *node)
{
    m_item.reserve(m_item.size() + elementChildCount(node));
}

void PrintService_PropDict::deserializeElementsFromNode(xmlNode *node)
{
    reserveItemsFor(node);
    for (xmlNode *c = node->children; c; c = c->next)
        if (isElement(c))
            addItem(readItem(c));
}

std::optional<PrintService_Value> PrintService_PropDict::readItem(xmlNode *child)
{
    if (!nameIs(child, "item"))
        return std::nullopt;
    return readTyped(child, &readRecordValue<PrintService_PropKeyValue>);
}

void PrintService_PropArray::deserializeElementsFromNode(xmlNode *node)
{
    reserveItemsFor(node);
    for (xmlNode *c = node->children; c; c = c->next)
        if (isElement(c))
            addItem(readItem(c));
}

std::optional<PrintService_Value> PrintService_PropArray::readItem(xmlNode *child)
{
    if (nameIs(child, "item")) {
        // Each item is listed once: by what its type reads it as, else by its
        // text. A typed item's layout white space is not a value of its own, so
        // pretty-printed and compact replies read alike.
        if (auto v = readTyped(child, &readStringValue))
            return v;
    }
    if (auto text = soap::elementText(child))
        return PrintService_Value(std::move(*text));
    return std::nullopt;
}
