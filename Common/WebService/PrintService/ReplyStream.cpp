#include "Common/WebService/PrintService/ReplyStream_p.h"
#include "Common/WebService/PrintService/GatheredTree_p.h"
#include "Common/WebService/PrintService/PrintServiceTypes_p.h"

#include "platform/SystemLog.h"

#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <algorithm>
#include <deque>
#include <vector>

namespace printservice::detail {

qsizetype maxHeldBytesFor(qsizetype bytesRead)
{
    return kHeldBytesAllowance + kHeldBytesPerByteRead * bytesRead;
}

QString describeBound(ReplyBound bound, qsizetype replyBytes)
{
    switch (bound) {
    case ReplyBound::Size: return QStringLiteral("larger than %1 bytes").arg(soap::kMaxReplyBytes);
    case ReplyBound::Nodes:
        return QStringLiteral("more than %1 nodes for %2 bytes").arg(soap::maxNodesFor(replyBytes)).arg(replyBytes);
    case ReplyBound::HeldBytes:
        return QStringLiteral("holds more than %1 bytes and %2 per byte read at once")
            .arg(kHeldBytesAllowance)
            .arg(kHeldBytesPerByteRead);
    case ReplyBound::Nesting: return QStringLiteral("nested deeper than %1 levels").arg(kMaxNestingDepth);
    case ReplyBound::TextLength: return QStringLiteral("a text longer than %1 bytes").arg(kMaxTextBytes);
    case ReplyBound::DocumentType: return QStringLiteral("a document type declaration");
    case ReplyBound::None: break;
    }
    return {};
}

namespace {

// Without a document type declaration (refused below) the only entities are the
// five predefined ones and character references: replacing those (NOENT) is what
// every reader does. NONET: nothing is fetched. libxml2's push parser keeps neither
// its nesting limit nor its text length limit: the stream keeps both itself.
constexpr int kStreamOptions = XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

/// Where an open element stands in the reply.
enum class Level {
    Skip,     ///< nothing in it is read
    Root,     ///< the document's element (the envelope)
    Body,     ///< a Body: its children are the parts
    Response, ///< the operation's response element: its children are its fields
    List,     ///< a property field read item by item
    Gather,   ///< an element gathered into a small tree
};

/// What a gathered tree is read as when its element ends.
enum class Use { Item, Field, Fault };

/// The kind of the event before: the parser hands one text over in pieces.
enum class Run { Other, Text, Cdata };

struct Frame
{
    Level level = Level::Skip;
    /// Declarations the element put in the scope (outside gathered trees).
    qsizetype scoped = 0;
    // List: the field's record, and whether the sink takes its items.
    const PrintService_ResponseRecord::Field *field = nullptr;
    std::shared_ptr<PrintService_PropList> list;
    bool isDict = false;
    bool sunk = false;
    // Gather: the element's node; at the root of a gathered tree also its use.
    xmlNode *node = nullptr;
    bool gatherRoot = false;
    Use use = Use::Item;
};

class Stream
{
public:
    Stream(qsizetype bytes, const char *responseElement,
           const std::function<std::shared_ptr<PrintService_ResponseRecord>()> &newResponse, PrintServiceItemSink *sink)
        : m_nodeLimit(soap::maxNodesFor(bytes)),
          m_heldLimit(maxHeldBytesFor(0)),
          m_responseElement(xc(responseElement)),
          m_newResponse(newResponse),
          m_sink(sink),
          m_scratch(xmlNewDoc(xc("1.0"))),
          m_tree(m_scratch)
    {
        if (!m_scratch)
            refuse(ReplyBound::None);
        // The outermost scope: no declarations. An element outside the gathered trees
        // that declares namespaces adds a scope inside it (pushScope).
        m_scopes.emplace_back(scopeNode(nullptr));
    }

    ~Stream()
    {
        for (const Frame &f : m_frames)
            if (f.gatherRoot && f.node)
                freeGathered(f.node);
        if (m_scratch)
            xmlFreeDoc(m_scratch);
    }

    bool refused() const { return m_refused; }
    ReplyBound bound() const { return m_bound; }
    qsizetype mostHeld() const { return m_mostHeld; }
    qsizetype heldLimit() const { return m_heldLimit; }
    std::optional<BodyParts> takeBodyParts() { return std::move(m_bodyParts); }

    void setParser(xmlParserCtxtPtr ctxt)
    {
        m_ctxt = ctxt;
        // Gathered nodes take their names from the parser's dictionary instead of a
        // copy each; the scratch document holds a reference, so the names outlive the
        // parser as long as any node does.
        Q_ASSERT(ctxt->dict);
        if (m_scratch && !m_scratch->dict) {
            m_scratch->dict = ctxt->dict;
            xmlDictReference(ctxt->dict);
        }
        if (m_refused)
            xmlStopParser(m_ctxt);
    }

    /// Stops the parser, which lets its input go: no handler reads the bytes it was
    /// handed after this, it returns at once.
    void refuse(ReplyBound bound)
    {
        if (!m_refused)
            m_bound = bound;
        m_refused = true;
        if (m_ctxt)
            xmlStopParser(m_ctxt);
    }

    void start(const xmlChar *localname, const xmlChar *prefix, const xmlChar *uri, int nbNamespaces,
               const xmlChar **namespaces, int nbAttributes, const xmlChar **attributes);
    void end();
    void text(const xmlChar *chars, int len);
    void cdata(const xmlChar *chars, int len);
    void other()
    {
        if (m_refused)
            return;
        m_run = Run::Other;
        count(1);
    }

private:
    void count(qsizetype n)
    {
        m_nodes += n;
        if (m_nodes > m_nodeLimit)
            refuse(ReplyBound::Nodes);
    }
    /// The bytes the parser has read; its input is there until a refusal.
    qsizetype bytesRead() const
    {
        Q_ASSERT(!m_refused);
        const xmlParserInputPtr in = m_ctxt ? m_ctxt->input : nullptr;
        return in && in->base && in->cur ? qsizetype(in->consumed) + qsizetype(in->cur - in->base) : 0;
    }
    /// Checks the bytes held against the bound, refusing the reply above it. The bound
    /// grows with the bytes read; it is looked at anew only when the held bytes pass
    /// the last one found.
    void checkHeld()
    {
        const qsizetype held = qsizetype(m_tree.heldBytes()) + m_scopeBytes;
        m_mostHeld = std::max(m_mostHeld, held);
        if (held <= m_heldLimit || m_refused)
            return;
        m_heldLimit = maxHeldBytesFor(bytesRead());
        if (held > m_heldLimit)
            refuse(ReplyBound::HeldBytes);
    }
    /// Adds the piece's length to the run of text it belongs to (\a run), refusing a
    /// run longer than one text may be.
    void lengthen(Run run, int len)
    {
        if (m_run != run)
            m_runBytes = 0;
        m_run = run;
        m_runBytes += len;
        if (m_runBytes > kMaxTextBytes)
            refuse(ReplyBound::TextLength);
    }

    struct Start
    {
        const xmlChar *name;   ///< as a tree names it: "prefix:local" when the prefix is unbound
        bool qualified;        ///< the name is "prefix:local", not the parser's own
        const xmlChar *prefix; ///< bound prefixes only
        int nbNamespaces;
        const xmlChar **namespaces;
        int nbAttributes;
        const xmlChar **attributes;
    };
    xmlNode *newNode(const Start &s, xmlNode *parent);
    /// A scope node: the parent of the gathered trees, declaring the namespaces of one
    /// element outside them; its parent the scope around it. Lookups walk up the
    /// scopes as they would walk up a whole tree, and an element's declarations are
    /// added once, whatever the number of trees gathered inside it.
    xmlNode *scopeNode(xmlNode *outer)
    {
        xmlNode &n = m_scopeNodes.emplace_back();
        n.type = XML_ELEMENT_NODE;
        n.name = xc("scope");
        n.doc = m_scratch;
        n.parent = outer;
        return &n;
    }
    void pushScope(const Start &s, Frame &f);
    void popScope(const Frame &f);
    /// The one gathered tree lets go of its nodes at once.
    void freeGathered(xmlNode *root)
    {
        xmlNode *scope = m_scopes.back();
        Q_ASSERT(root->parent == scope && scope->children == root && !root->next);
        scope->children = scope->last = nullptr;
        m_tree.clear();
    }
    void startResponseChild(const Start &s, Frame &f);
    void finishGathered(Frame &f);

    xmlParserCtxtPtr m_ctxt = nullptr;
    const qsizetype m_nodeLimit;
    qsizetype m_heldLimit; ///< the held-bytes bound last found
    const xmlChar *m_responseElement;
    const std::function<std::shared_ptr<PrintService_ResponseRecord>()> &m_newResponse;
    PrintServiceItemSink *m_sink;
    xmlDoc *m_scratch;
    GatheredTree m_tree;
    // The scopes: nodes and declarations in containers that keep their places.
    std::deque<xmlNode> m_scopeNodes;
    std::deque<xmlNs> m_scopeDeclarations;
    std::vector<xmlNode *> m_scopes; ///< the innermost last; not every node is one
    qsizetype m_scopeBytes = 0;

    std::vector<Frame> m_frames;
    qsizetype m_nodes = 0;
    qsizetype m_mostHeld = 0;
    Run m_run = Run::Other;
    qsizetype m_runBytes = 0;
    bool m_refused = false;
    ReplyBound m_bound = ReplyBound::None;

    std::optional<BodyParts> m_bodyParts;
    BodyParts m_parts;
    std::shared_ptr<PrintService_ResponseRecord> m_response;
};

xmlNode *Stream::newNode(const Start &s, xmlNode *parent)
{
    // The parser's names are its dictionary's own (libxml2's tree builder takes them
    // so too); a qualified name of an unbound prefix is put in it.
    const xmlChar *name = s.qualified ? xmlDictLookup(m_scratch->dict, s.name, -1) : s.name;
    if (!name) {
        refuse(ReplyBound::None);
        return nullptr;
    }
    // Only one gathered tree lives at a time.
    Q_ASSERT(parent || !m_scopes.back()->children);
    xmlNode *node = m_tree.element(name, parent ? parent : m_scopes.back());
    // The parser's prefixes and namespace names are its dictionary's, which outlives
    // the tree. Each declaration, attribute and text is charged as it is taken.
    for (int i = 0; i < s.nbNamespaces; ++i)
        m_tree.declare(node, s.namespaces[2 * i + 1], s.namespaces[2 * i]);
    checkHeld();
    // The element's own namespace is left unset: the readers go by local names, and
    // resolve type prefixes through the declarations.
    for (int i = 0; i < s.nbAttributes && !m_refused; ++i) {
        const xmlChar **a = s.attributes + 5 * i;
        const xmlChar *attrName = a[0];
        const bool bound = a[1] && a[2];
        if (a[1] && !a[2]) { // an unbound prefix stays part of the name, as in a tree
            const QByteArray qualified = QByteArray(reinterpret_cast<const char *>(a[1])) + ':'
                                         + reinterpret_cast<const char *>(a[0]);
            attrName = xmlDictLookup(m_scratch->dict, xc(qualified.constData()), -1);
        }
        if (!attrName) {
            refuse(ReplyBound::None);
            break;
        }
        m_tree.attribute(node, attrName, bound ? a[1] : nullptr, bound ? a[2] : nullptr, a[3], int(a[4] - a[3]));
        checkHeld();
    }
    return node;
}

void Stream::pushScope(const Start &s, Frame &f)
{
    if (s.nbNamespaces == 0)
        return;
    xmlNode *scope = scopeNode(m_scopes.back());
    m_scopes.push_back(scope);
    m_scopeBytes += qsizetype(sizeof(xmlNode));
    xmlNs **next = &scope->nsDef;
    for (int i = 0; i < s.nbNamespaces && !m_refused; ++i) {
        const xmlChar *prefix = s.namespaces[2 * i];
        if (prefix && xmlStrEqual(prefix, xc("xml")))
            continue;
        xmlNs &ns = m_scopeDeclarations.emplace_back();
        ns.type = XML_NAMESPACE_DECL;
        ns.prefix = prefix;
        ns.href = s.namespaces[2 * i + 1];
        *next = &ns;
        next = &ns.next;
        ++f.scoped;
        m_scopeBytes += qsizetype(sizeof(xmlNs));
        checkHeld();
    }
    ++f.scoped; // the scope node
}

void Stream::popScope(const Frame &f)
{
    if (f.scoped == 0)
        return;
    Q_ASSERT(m_scopes.size() > 1 && !m_scopes.back()->children);
    m_scopes.pop_back();
    m_scopeNodes.pop_back();
    m_scopeBytes -= qsizetype(sizeof(xmlNode));
    for (qsizetype i = 1; i < f.scoped; ++i)
        m_scopeDeclarations.pop_back();
    m_scopeBytes -= qsizetype(sizeof(xmlNs)) * (f.scoped - 1);
}

void Stream::start(const xmlChar *localname, const xmlChar *prefix, const xmlChar *uri, int nbNamespaces,
                   const xmlChar **namespaces, int nbAttributes, const xmlChar **attributes)
{
    if (m_refused)
        return;
    m_run = Run::Other;
    if (qsizetype(m_frames.size()) >= kMaxNestingDepth) {
        refuse(ReplyBound::Nesting);
        return;
    }
    count(1 + nbAttributes + nbNamespaces);
    if (m_refused)
        return;

    Start s{localname, false, uri ? prefix : nullptr, nbNamespaces, namespaces, nbAttributes, attributes};
    QByteArray qualified;
    if (prefix && !uri) { // an unbound prefix stays part of the name, as in a tree
        qualified = QByteArray(reinterpret_cast<const char *>(prefix)) + ':'
                    + reinterpret_cast<const char *>(localname);
        s.name = xc(qualified.constData());
        s.qualified = true;
    }

    Frame f;
    const Level parent = m_frames.empty() ? Level::Skip : m_frames.back().level;
    if (m_frames.empty()) {
        f.level = Level::Root;
    } else if (parent == Level::Root) {
        if (xmlStrEqual(s.name, xc("Body"))) {
            f.level = Level::Body;
            m_parts.clear();
        }
    } else if (parent == Level::Body) {
        if (xmlStrEqual(s.name, m_responseElement)) {
            f.level = Level::Response;
            m_response = m_newResponse();
            if (m_sink)
                m_sink->beginResponse(m_response.get());
        } else if (s.prefix && xmlStrEqual(s.prefix, xc("soap")) && xmlStrEqual(s.name, xc("Fault"))) {
            f.level = Level::Gather;
            f.gatherRoot = true;
            f.use = Use::Fault;
        }
    } else if (parent == Level::Response) {
        startResponseChild(s, f);
    } else if (parent == Level::List) {
        f.level = Level::Gather;
        f.gatherRoot = true;
        f.use = Use::Item;
    } else if (parent == Level::Gather) {
        f.level = Level::Gather;
        f.node = newNode(s, m_frames.back().node);
    }
    if (f.gatherRoot && !f.node && !m_refused)
        f.node = newNode(s, nullptr);
    // A skipped element's declarations are never looked up: nothing inside it is read.
    if (!m_refused && f.level != Level::Gather && f.level != Level::Skip)
        pushScope(s, f);
    if (m_refused) {
        // Nothing more is read; a gathered root goes with its tree.
        if (f.gatherRoot && f.node)
            freeGathered(f.node);
        return;
    }
    if (f.level == Level::Gather && !f.node) {
        refuse(ReplyBound::None);
        return;
    }
    m_frames.push_back(std::move(f));
}

void Stream::startResponseChild(const Start &s, Frame &f)
{
    const PrintService_ResponseRecord::Field *field = m_response->fieldNamed(s.name);
    if (!field)
        return;
    using Kind = PrintService_ResponseRecord::FieldKind;
    f.level = Level::Gather;
    f.gatherRoot = true;
    f.use = Use::Field;
    f.field = field;
    if (field->kind != Kind::Array && field->kind != Kind::Dict)
        return;
    // Told of every occurrence, so that a later field replaces an earlier one's rows.
    const bool takes = m_sink && m_sink->beginField(m_response.get(), field->name);
    // A list field whose type reads it as the list it should be is read item by
    // item; any other type is gathered whole and read as a tree would be.
    f.node = newNode(s, nullptr);
    if (!f.node || m_refused)
        return;
    const bool isDict = field->kind == Kind::Dict;
    const QString listClass = isDict ? QStringLiteral("PrintService_PropDict")
                                     : QStringLiteral("PrintService_PropArray");
    const auto typed = typedClassOf(f.node);
    if (typed && *typed != listClass)
        return;
    f.level = Level::List;
    f.gatherRoot = false;
    f.isDict = isDict;
    f.list = std::static_pointer_cast<PrintService_PropList>(makeRecord(listClass));
    f.list->deserializeAttributesFromNode(f.node);
    f.sunk = takes;
    freeGathered(f.node);
    f.node = nullptr;
}

void Stream::end()
{
    if (m_refused || m_frames.empty())
        return;
    m_run = Run::Other;
    Frame f = std::move(m_frames.back());
    m_frames.pop_back();
    switch (f.level) {
    case Level::Body:
        m_bodyParts = std::move(m_parts);
        m_parts = {};
        break;
    case Level::Response:
        m_parts.append(std::move(m_response));
        m_response.reset();
        break;
    case Level::List: m_response->setField(f.field->name, std::move(f.list)); break;
    case Level::Gather:
        if (f.gatherRoot)
            finishGathered(f);
        break;
    case Level::Skip:
    case Level::Root: break;
    }
    popScope(f);
}

void Stream::finishGathered(Frame &f)
{
    switch (f.use) {
    case Use::Item: {
        const Frame &list = m_frames.back();
        auto item = list.isDict ? PrintService_PropDict::readItem(f.node) : PrintService_PropArray::readItem(f.node);
        if (item && list.sunk)
            m_sink->takeItem(m_response.get(), list.field->name, *item);
        else
            list.list->addItem(std::move(item));
        break;
    }
    case Use::Field: m_response->readField(*f.field, f.node); break;
    case Use::Fault:
        if (auto fault = soap::readFault(f.node))
            m_parts.append(std::move(fault));
        break;
    }
    freeGathered(f.node);
}

void Stream::text(const xmlChar *chars, int len)
{
    if (m_refused)
        return;
    // The parser may hand one text node over in several pieces: it counts as one
    // node, its length as the pieces together.
    if (m_run != Run::Text)
        count(1);
    lengthen(Run::Text, len);
    if (m_refused || m_frames.empty() || m_frames.back().level != Level::Gather)
        return;
    m_tree.appendText(m_frames.back().node, XML_TEXT_NODE, chars, len);
    checkHeld();
}

void Stream::cdata(const xmlChar *chars, int len)
{
    if (m_refused)
        return;
    // A long CDATA section comes in pieces too; each counts as a node, as each made
    // one before, and they are joined.
    count(1);
    lengthen(Run::Cdata, len);
    if (m_refused || m_frames.empty() || m_frames.back().level != Level::Gather)
        return;
    m_tree.appendText(m_frames.back().node, XML_CDATA_SECTION_NODE, chars, len);
    checkHeld();
}

Stream *streamOf(void *ctx)
{
    return static_cast<Stream *>(ctx);
}

void onStart(void *ctx, const xmlChar *localname, const xmlChar *prefix, const xmlChar *uri, int nbNamespaces,
             const xmlChar **namespaces, int nbAttributes, int, const xmlChar **attributes)
{
    streamOf(ctx)->start(localname, prefix, uri, nbNamespaces, namespaces, nbAttributes, attributes);
}
void onEnd(void *ctx, const xmlChar *, const xmlChar *, const xmlChar *)
{
    streamOf(ctx)->end();
}
void onText(void *ctx, const xmlChar *chars, int len)
{
    streamOf(ctx)->text(chars, len);
}
void onCdata(void *ctx, const xmlChar *chars, int len)
{
    streamOf(ctx)->cdata(chars, len);
}
void onOther(void *ctx, const xmlChar *)
{
    streamOf(ctx)->other();
}
void onProcessingInstruction(void *ctx, const xmlChar *, const xmlChar *)
{
    streamOf(ctx)->other();
}
void onDocumentType(void *ctx, const xmlChar *, const xmlChar *, const xmlChar *)
{
    streamOf(ctx)->refuse(ReplyBound::DocumentType);
}

/// The reply without the NUL bytes that follow its document. NUL is no character of
/// XML; in an encoding of one byte or UTF-8 it is part of no character either, so a
/// reply ending in NUL bytes is the document before them (a whole-document read of
/// libxml2 stopped at the first too). In UTF-16 and UCS-4 NULs belong to characters.
QByteArrayView withoutTrailingNuls(const QByteArray &data)
{
    const auto *head = reinterpret_cast<const unsigned char *>(data.constData());
    switch (xmlDetectCharEncoding(head, int(std::min<qsizetype>(data.size(), 4)))) {
    case XML_CHAR_ENCODING_UTF16LE:
    case XML_CHAR_ENCODING_UTF16BE:
    case XML_CHAR_ENCODING_UCS4LE:
    case XML_CHAR_ENCODING_UCS4BE:
    case XML_CHAR_ENCODING_UCS4_2143:
    case XML_CHAR_ENCODING_UCS4_3412:
    case XML_CHAR_ENCODING_UCS2: return data;
    default: break;
    }
    qsizetype size = data.size();
    while (size > 0 && data[size - 1] == '\0')
        --size;
    return QByteArrayView(data.constData(), size);
}

} // namespace

ReplyRead readReplyStream(const QByteArray &data, const char *responseElement,
                          const std::function<std::shared_ptr<PrintService_ResponseRecord>()> &newResponse,
                          PrintServiceItemSink *sink)
{
    registerServiceNamespaces();
    ReplyRead read;
    const QByteArrayView document = withoutTrailingNuls(data);
    if (document.isEmpty())
        return read;
    if (document.size() > soap::kMaxReplyBytes) {
        read.bound = ReplyBound::Size;
    } else {
        const soap::SaxHandlers handlers{.startElement = onStart,
                                         .endElement = onEnd,
                                         .text = onText,
                                         .cdata = onCdata,
                                         .comment = onOther,
                                         .processingInstruction = onProcessingInstruction,
                                         .documentType = onDocumentType};
        Stream stream(document.size(), responseElement, newResponse, sink);
        const bool wellFormed = soap::parseStreaming(document, kStreamOptions, handlers, &stream,
                                                     [&stream](xmlParserCtxtPtr ctxt) { stream.setParser(ctxt); });
        read.accepted = wellFormed && !stream.refused();
        read.bound = stream.bound();
        read.mostHeldBytes = stream.mostHeld();
        read.heldBoundThen = stream.heldLimit();
        if (read.accepted)
            read.bodyParts = stream.takeBodyParts();
    }
    if (read.bound != ReplyBound::None)
        platform::log::writef(QStringLiteral("### PrintService reply refused (%@): %@"),
                              {QString::fromLatin1(responseElement), describeBound(read.bound, document.size())});
    return read;
}

} // namespace printservice::detail
