#pragma once
// The SOAP value conversion layer: the namespace registry that turns a type's
// namespace into the prefix of our class names, readers and writers for the
// simple values that travel in elements, a SOAP 1.1/1.2 fault reader, and the
// guarded parser for replies (which are untrusted input).

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <functional>
#include <memory>
#include <optional>

namespace soap {

inline constexpr char kEnvelopeNamespace[] = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr char kEncodingNamespace[] = "http://schemas.xmlsoap.org/soap/encoding/";
inline constexpr char kEnvelope12Namespace[] = "http://www.w3.org/2003/05/soap-envelope";
inline constexpr char kSchemaNamespace[] = "http://www.w3.org/2001/XMLSchema";
inline constexpr char kSchemaInstanceNamespace[] = "http://www.w3.org/2001/XMLSchema-instance";

/// Replies larger than this are refused before parsing.
inline constexpr qsizetype kMaxReplyBytes = 64 * 1024 * 1024;
/// Nodes a reply may hold, every kind counted (text and CDATA included): every reply
/// gets the allowance, and one more node for each kMinBytesPerNode bytes. Real
/// replies spend 8 bytes or more on each node (a one-digit pair is
/// `<item key="N"><val>1</val></item>`, four nodes); a reply of empty elements
/// spends 4, and as a tree would cost thirty times its size.
inline constexpr qsizetype kNodeAllowance = 16 * 1024;
inline constexpr qsizetype kMinBytesPerNode = 8;
/// The most tree nodes a reply of that size may hold.
qsizetype maxNodesFor(qsizetype replyBytes);

/// Base of every object that a reply's Body can yield.
class SoapObject
{
public:
    virtual ~SoapObject();
    virtual QString className() const = 0;
};

/// The shared registry from namespace URI to prefix. Thread-safe.
void registerNamespacePrefix(const QString &namespaceUri, const QString &prefix);
/// The prefix registered for the namespace, or nothing.
std::optional<QString> prefixForNamespace(const QString &namespaceUri);
/// Changes with every registration, so that readers may keep what they looked up.
quint64 namespaceRegistryGeneration();

/// libxml2's parser state is set up once per process and torn down only at exit:
/// other threads may be parsing at any time.
void ensureParserReady();

struct XmlDocDeleter
{
    void operator()(xmlDoc *doc) const;
};
using XmlDocument = std::unique_ptr<xmlDoc, XmlDocDeleter>;

/// Parses untrusted XML from memory: no network, no DTD loading, no entity
/// expansion, nothing above kMaxReplyBytes and no tree of more nodes than
/// maxNodesFor() allows. Null on failure.
XmlDocument parseUntrusted(const QByteArray &data);

/// Handlers of a streaming pass over a document (libxml2's SAX2 interface); one
/// left null is not called. Each is handed the pass's user data.
struct SaxHandlers
{
    startElementNsSAX2Func startElement = nullptr;
    endElementNsSAX2Func endElement = nullptr;
    charactersSAXFunc text = nullptr; ///< white space as well
    cdataBlockSAXFunc cdata = nullptr;
    commentSAXFunc comment = nullptr;
    processingInstructionSAXFunc processingInstruction = nullptr;
    internalSubsetSAXFunc documentType = nullptr;
};

/// A streaming pass over the bytes with the parser options: no tree is built.
/// \a started is handed the parser's context before the pass begins, so that a
/// handler may stop it (xmlStopParser). Whether the document was well formed.
bool parseStreaming(QByteArrayView data, int options, const SaxHandlers &handlers, void *userData,
                    const std::function<void(xmlParserCtxtPtr)> &started = {});

/// The element's local name.
QString localName(const xmlNode *node);
/// The concatenated direct text children (text and CDATA), or nothing when there
/// are none. Child elements do not contribute.
std::optional<QString> elementText(const xmlNode *node);
/// An attribute without namespace, or nothing.
std::optional<QString> attribute(const xmlNode *node, const char *name);
/// The text of an attribute without namespace when it is one text node, as a parser
/// makes it, without a copy; null otherwise (attribute() then reads it).
const xmlChar *plainAttributeText(const xmlNode *node, const char *name);
/// An attribute in the namespace, or nothing.
std::optional<QString> attribute(const xmlNode *node, const char *name, const char *namespaceUri);
/// The namespace URI bound to the prefix at the node (empty prefix: the default
/// namespace), or nothing when the prefix is not bound there.
std::optional<QString> namespaceForPrefix(const xmlNode *node, const QString &prefix);

// Readers: nothing when the element holds no readable value.
std::optional<QString> readString(const xmlNode *node);
/// A decimal number; an element without text reads as 0.
std::optional<double> readNumber(const xmlNode *node);
/// Exactly "true" or "false".
std::optional<bool> readBoolean(const xmlNode *node);
/// An ISO 8601 date and time.
std::optional<QDateTime> readDate(const xmlNode *node);
/// base64 text.
std::optional<QByteArray> readData(const xmlNode *node);

// Writers: a new element of the name, unlinked, in the document, holding the text.
xmlNode *writeString(xmlDoc *doc, const QString &elementName, const QString &value);
xmlNode *writeNumber(xmlDoc *doc, const QString &elementName, double value);
xmlNode *writeBoolean(xmlDoc *doc, const QString &elementName, bool value);
xmlNode *writeDate(xmlDoc *doc, const QString &elementName, const QDateTime &value);
xmlNode *writeData(xmlDoc *doc, const QString &elementName, const QByteArray &value);

/// The text of a number as the writers put it: integers without a fraction.
QString numberText(double value);

/// A SOAP fault (1.1 or 1.2) read from a Body.
class Fault : public SoapObject
{
public:
    QString className() const override { return QStringLiteral("SOAPFault"); }
    QString faultCode;
    QString faultString;
    QString faultActor;
    QString detail;
};

/// Reads a Fault element of either SOAP version.
std::shared_ptr<Fault> readFault(const xmlNode *node);

} // namespace soap
