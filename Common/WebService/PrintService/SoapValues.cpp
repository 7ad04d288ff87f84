#include "Common/WebService/PrintService/SoapValues.h"

#include <QHash>
#include <QReadWriteLock>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>

namespace soap {

SoapObject::~SoapObject() = default;

namespace {
QReadWriteLock g_registryLock;
std::atomic<quint64> g_registryGeneration{0};
QHash<QString, QString> &registry()
{
    static QHash<QString, QString> map;
    return map;
}

const xmlChar *xc(const char *s)
{
    return reinterpret_cast<const xmlChar *>(s);
}

QString fromXml(const xmlChar *s)
{
    return s ? QString::fromUtf8(reinterpret_cast<const char *>(s)) : QString();
}
} // namespace

void registerNamespacePrefix(const QString &namespaceUri, const QString &prefix)
{
    QWriteLocker lock(&g_registryLock);
    registry().insert(namespaceUri, prefix);
    ++g_registryGeneration;
}

quint64 namespaceRegistryGeneration()
{
    return g_registryGeneration.load();
}

std::optional<QString> prefixForNamespace(const QString &namespaceUri)
{
    QReadLocker lock(&g_registryLock);
    const auto it = registry().constFind(namespaceUri);
    if (it == registry().constEnd())
        return std::nullopt;
    return *it;
}

void ensureParserReady()
{
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

void XmlDocDeleter::operator()(xmlDoc *doc) const
{
    if (doc)
        xmlFreeDoc(doc);
}

qsizetype maxNodesFor(qsizetype replyBytes)
{
    return kNodeAllowance + replyBytes / kMinBytesPerNode;
}

namespace {

// No XML_PARSE_NOENT (entities stay unexpanded), no XML_PARSE_DTDLOAD, and
// XML_PARSE_NONET so nothing is fetched; no XML_PARSE_HUGE, so the whole-document
// read keeps libxml2's nesting and text length limits (its push parser, used for
// the node count, keeps neither but builds nothing and does not recurse). Errors are not
// printed: the reply's error reports them.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

struct NodeCount
{
    xmlParserCtxtPtr ctxt = nullptr;
    qsizetype nodes = 0;
    qsizetype limit = 0;
    bool inText = false;

    void add(qsizetype n)
    {
        inText = false;
        nodes += n;
        if (nodes > limit)
            xmlStopParser(ctxt);
    }
};

void countElement(void *self, const xmlChar *, const xmlChar *, const xmlChar *, int, const xmlChar **, int attributes,
                  int, const xmlChar **)
{
    static_cast<NodeCount *>(self)->add(1 + attributes);
}

void countNode(void *self, const xmlChar *, const xmlChar *)
{
    static_cast<NodeCount *>(self)->add(1);
}

void countComment(void *self, const xmlChar *)
{
    static_cast<NodeCount *>(self)->add(1);
}

void countEnd(void *self, const xmlChar *, const xmlChar *, const xmlChar *)
{
    static_cast<NodeCount *>(self)->inText = false;
}

/// A text node may come in several pieces: it counts once.
void countText(void *self, const xmlChar *, int)
{
    auto *count = static_cast<NodeCount *>(self);
    if (!count->inText)
        count->add(1);
    count->inText = true;
}

void countCdata(void *self, const xmlChar *, int)
{
    static_cast<NodeCount *>(self)->add(1);
}

/// Whether the reply's tree stays within the node limit, counted by a streaming
/// pass that builds nothing: a tree node costs libxml2 over a hundred bytes, so a
/// reply of empty elements would otherwise grow thirty times its size in memory.
/// Every node counts: elements, attributes, text, CDATA, comments and processing
/// instructions (text alone, as in `<a>x</a>`, costs a node per four bytes as well).
bool withinNodeLimit(const QByteArray &data)
{
    NodeCount count{nullptr, 0, maxNodesFor(data.size())};
    const SaxHandlers counter{.startElement = countElement,
                              .endElement = countEnd,
                              .text = countText,
                              .cdata = countCdata,
                              .comment = countComment,
                              .processingInstruction = countNode};
    // Whether the reply is well formed is the tree parse's to say.
    parseStreaming(data, kParseOptions, counter, &count, [&count](xmlParserCtxtPtr ctxt) { count.ctxt = ctxt; });
    return count.nodes <= count.limit;
}

} // namespace

namespace {
/// What a streaming pass hands the parser at a time.
constexpr qsizetype kPushChunkBytes = 64 * 1024;
} // namespace

bool parseStreaming(QByteArrayView data, int options, const SaxHandlers &handlers, void *userData,
                    const std::function<void(xmlParserCtxtPtr)> &started)
{
    ensureParserReady();
    // Pushed in chunks: the parser keeps only what it has not read yet, not a copy of
    // the whole document beside the caller's bytes.
    xmlParserCtxtPtr ctxt = xmlCreatePushParserCtxt(nullptr, nullptr, nullptr, 0, nullptr);
    if (!ctxt)
        return false;
    xmlCtxtUseOptions(ctxt, options);
    xmlSAXHandler sax{};
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = handlers.startElement;
    sax.endElementNs = handlers.endElement;
    sax.characters = handlers.text;
    sax.ignorableWhitespace = handlers.text;
    sax.cdataBlock = handlers.cdata;
    sax.comment = handlers.comment;
    sax.processingInstruction = handlers.processingInstruction;
    sax.internalSubset = handlers.documentType;
    *ctxt->sax = sax;
    ctxt->userData = userData;
    if (started)
        started(ctxt);
    const char *bytes = data.constData();
    qsizetype left = data.size();
    do {
        const int chunk = int(std::min(left, kPushChunkBytes));
        left -= chunk;
        // The answer keeps the first error, a namespace error too (after which the
        // pass goes on, as a whole-document pass would): a fatal error or a stop
        // (xmlStopParser) is seen on the context instead.
        xmlParseChunk(ctxt, bytes, chunk, left == 0 ? 1 : 0);
        if (ctxt->disableSAX || ctxt->instate == XML_PARSER_EOF)
            break;
        bytes += chunk;
    } while (left > 0);
    const bool wellFormed = ctxt->wellFormed && left == 0;
    // Entity declarations make the parser a document of its own even without a tree
    // (for expat compatibility); a whole-document pass lets it go, a pushed one not.
    if (ctxt->myDoc) {
        xmlFreeDoc(ctxt->myDoc);
        ctxt->myDoc = nullptr;
    }
    xmlFreeParserCtxt(ctxt);
    return wellFormed;
}

XmlDocument parseUntrusted(const QByteArray &data)
{
    ensureParserReady();
    if (data.isEmpty() || data.size() > kMaxReplyBytes || !withinNodeLimit(data))
        return nullptr;
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt)
        return nullptr;
    xmlDoc *doc = xmlCtxtReadMemory(ctxt, data.constData(), int(data.size()), nullptr, nullptr, kParseOptions);
    const bool wellFormed = ctxt->wellFormed;
    xmlFreeParserCtxt(ctxt);
    if (doc && !wellFormed) {
        xmlFreeDoc(doc);
        return nullptr;
    }
    return XmlDocument(doc);
}

QString localName(const xmlNode *node)
{
    return node ? fromXml(node->name) : QString();
}

std::optional<QString> elementText(const xmlNode *node)
{
    if (!node)
        return std::nullopt;
    // Most elements hold one text node: read it without a copy in between.
    const xmlNode *only = node->children;
    if (only && !only->next && (only->type == XML_TEXT_NODE || only->type == XML_CDATA_SECTION_NODE))
        return fromXml(only->content);
    bool any = false;
    QByteArray bytes;
    for (const xmlNode *c = node->children; c; c = c->next) {
        if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
            any = true;
            if (c->content)
                bytes.append(reinterpret_cast<const char *>(c->content));
        }
    }
    if (!any)
        return std::nullopt;
    return QString::fromUtf8(bytes);
}

const xmlChar *plainAttributeText(const xmlNode *node, const char *name)
{
    for (const xmlAttr *a = node && node->type == XML_ELEMENT_NODE ? node->properties : nullptr; a; a = a->next) {
        if (a->ns || !xmlStrEqual(a->name, xc(name)))
            continue;
        const xmlNode *only = a->children;
        if (only && !only->next && only->type == XML_TEXT_NODE)
            return only->content;
        break;
    }
    return nullptr;
}

std::optional<QString> attribute(const xmlNode *node, const char *name)
{
    if (!node)
        return std::nullopt;
    // A parsed attribute holds one text node: read it without a copy in between.
    if (const xmlChar *text = plainAttributeText(node, name))
        return fromXml(text);
    xmlChar *value = xmlGetNoNsProp(node, xc(name));
    if (!value)
        return std::nullopt;
    QString text = fromXml(value);
    xmlFree(value);
    return text;
}

std::optional<QString> attribute(const xmlNode *node, const char *name, const char *namespaceUri)
{
    if (!node)
        return std::nullopt;
    xmlChar *value = xmlGetNsProp(node, xc(name), xc(namespaceUri));
    if (!value)
        return std::nullopt;
    QString text = fromXml(value);
    xmlFree(value);
    return text;
}

std::optional<QString> namespaceForPrefix(const xmlNode *node, const QString &prefix)
{
    if (!node)
        return std::nullopt;
    const QByteArray p = prefix.toUtf8();
    xmlNs *ns = xmlSearchNs(node->doc, const_cast<xmlNode *>(node), prefix.isEmpty() ? nullptr : xc(p.constData()));
    if (!ns || !ns->href)
        return std::nullopt;
    return fromXml(ns->href);
}

std::optional<QString> readString(const xmlNode *node)
{
    return elementText(node);
}

std::optional<double> readNumber(const xmlNode *node)
{
    const auto text = elementText(node);
    if (!text)
        return 0.0;
    bool ok = false;
    const double value = text->trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<bool> readBoolean(const xmlNode *node)
{
    const auto text = elementText(node);
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

std::optional<QDateTime> readDate(const xmlNode *node)
{
    const auto text = elementText(node);
    if (!text)
        return std::nullopt;
    QDateTime dt = QDateTime::fromString(text->trimmed(), Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(text->trimmed(), Qt::ISODate);
    if (!dt.isValid())
        return std::nullopt;
    return dt;
}

std::optional<QByteArray> readData(const xmlNode *node)
{
    const auto text = elementText(node);
    if (!text)
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(text->trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

xmlNode *writeString(xmlDoc *doc, const QString &elementName, const QString &value)
{
    const QByteArray name = elementName.toUtf8();
    xmlNode *node = xmlNewDocNode(doc, nullptr, xc(name.constData()), nullptr);
    if (node && !value.isEmpty()) {
        const QByteArray text = value.toUtf8();
        xmlNodeAddContentLen(node, xc(text.constData()), int(text.size()));
    }
    return node;
}

QString numberText(double value)
{
    if (std::isfinite(value) && std::floor(value) == value
        && std::fabs(value) < double(std::numeric_limits<qint64>::max()))
        return QString::number(qint64(value));
    return QString::number(value, 'g', 17);
}

xmlNode *writeNumber(xmlDoc *doc, const QString &elementName, double value)
{
    return writeString(doc, elementName, numberText(value));
}

xmlNode *writeBoolean(xmlDoc *doc, const QString &elementName, bool value)
{
    return writeString(doc, elementName, value ? QStringLiteral("true") : QStringLiteral("false"));
}

xmlNode *writeDate(xmlDoc *doc, const QString &elementName, const QDateTime &value)
{
    return writeString(doc, elementName, value.toUTC().toString(Qt::ISODateWithMs));
}

xmlNode *writeData(xmlDoc *doc, const QString &elementName, const QByteArray &value)
{
    return writeString(doc, elementName, QString::fromLatin1(value.toBase64()));
}

namespace {
const xmlNode *childNamed(const xmlNode *node, const char *name)
{
    for (const xmlNode *c = node ? node->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && xmlStrEqual(c->name, xc(name)))
            return c;
    return nullptr;
}

QString deepText(const xmlNode *node)
{
    if (!node)
        return {};
    xmlChar *s = xmlNodeGetContent(node);
    QString text = fromXml(s);
    xmlFree(s);
    return text.trimmed();
}
} // namespace

std::shared_ptr<Fault> readFault(const xmlNode *node)
{
    if (!node)
        return nullptr;
    auto fault = std::make_shared<Fault>();
    if (const xmlNode *code = childNamed(node, "faultcode")) { // SOAP 1.1
        fault->faultCode = deepText(code);
        fault->faultString = deepText(childNamed(node, "faultstring"));
        fault->faultActor = deepText(childNamed(node, "faultactor"));
        fault->detail = deepText(childNamed(node, "detail"));
    } else { // SOAP 1.2
        fault->faultCode = deepText(childNamed(childNamed(node, "Code"), "Value"));
        fault->faultString = deepText(childNamed(childNamed(node, "Reason"), "Text"));
        fault->faultActor = deepText(childNamed(node, "Role"));
        fault->detail = deepText(childNamed(node, "Detail"));
    }
    return fault;
}

} // namespace soap
