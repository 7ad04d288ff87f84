#include "Common/WebService/PrintService/ReplyStream_p.h"
#include "Common/WebService/PrintService/GatheredTree_p.h"
#include "Common/WebService/PrintService/PrintServiceTypes_p.h"

#include <libxml/parser.h>
#include <algorithm>
#include <vector>

namespace printservice::detail {

qsizetype maxHeldNodesFor(qsizetype replyBytes)
{
    return kHeldNodeAllowance + replyBytes / kBytesPerHeldNode;
}

namespace {

// Without a document type declaration (refused below) the only entities are the
// five predefined ones and character references: replacing those (NOENT) is what
// every reader does. NONET: nothing is fetched. libxml2's own size limits stay on.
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

struct Frame
{
    Level level = Level::Skip;
    qsizetype bindings = 0; ///< namespace bindings the element declared
    // List: the field's record, and whether the sink takes its items.
    const PrintService_ResponseRecord::Field *field = nullptr;
    std::shared_ptr<PrintService_PropList> list;
    bool isDict = false;
    bool sunk = false;
    // Gather: the element's node; at the root of a gathered tree also its use and
    // the held count before it.
    xmlNode *node = nullptr;
    bool gatherRoot = false;
    Use use = Use::Item;
    qsizetype heldBefore = 0;
};

struct Binding
{
    const xmlChar *prefix; ///< null for the default namespace
    const xmlChar *uri;    ///< the parser's dictionary keeps both while it runs
};

class Stream
{
public:
    Stream(qsizetype bytes, const char *responseElement,
           const std::function<std::shared_ptr<PrintService_ResponseRecord>()> &newResponse, PrintServiceItemSink *sink)
        : m_nodeLimit(soap::maxNodesFor(bytes)),
          m_heldLimit(maxHeldNodesFor(bytes)),
          m_responseElement(xc(responseElement)),
          m_newResponse(newResponse),
          m_sink(sink),
          m_scratch(xmlNewDoc(xc("1.0"))),
          m_tree(m_scratch)
    {
        if (!m_scratch)
            refuse();
    }

    ~Stream()
    {
        for (const Frame &f : m_frames)
            if (f.gatherRoot)
                freeGathered(f.node);
        // The holder is libxml2's, its gathered children not.
        Q_ASSERT(!m_holder || !m_holder->children);
        if (m_holder)
            xmlFreeNode(m_holder);
        if (m_scratch)
            xmlFreeDoc(m_scratch);
    }

    bool refused() const { return m_refused; }
    qsizetype mostHeld() const { return m_mostHeld; }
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

    void refuse()
    {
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
        m_inText = false;
        count(1);
    }

private:
    void count(qsizetype n)
    {
        m_nodes += n;
        if (m_nodes > m_nodeLimit)
            refuse();
    }
    void hold(qsizetype n)
    {
        if (m_held + n > m_heldLimit) {
            refuse();
            return;
        }
        m_held += n;
        m_mostHeld = std::max(m_mostHeld, m_held);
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
    xmlNode *scopeHolder();
    /// The one gathered tree lets go of its nodes at once.
    void freeGathered(xmlNode *root)
    {
        Q_ASSERT(root->parent == m_holder && m_holder->children == root && !root->next);
        m_holder->children = m_holder->last = nullptr;
        m_tree.clear();
    }
    void startResponseChild(const Start &s, Frame &f);
    void finishGathered(Frame &f);

    xmlParserCtxtPtr m_ctxt = nullptr;
    const qsizetype m_nodeLimit;
    const qsizetype m_heldLimit;
    const xmlChar *m_responseElement;
    const std::function<std::shared_ptr<PrintService_ResponseRecord>()> &m_newResponse;
    PrintServiceItemSink *m_sink;
    xmlDoc *m_scratch;
    GatheredTree m_tree;
    // The bindings in scope, declared once on an element that is the parent of every
    // gathered tree, so that type prefixes resolve inside it as they did in the reply.
    xmlNode *m_holder = nullptr;
    std::vector<Binding> m_holderScope;

    std::vector<Frame> m_frames;
    std::vector<Binding> m_scope;
    qsizetype m_nodes = 0;
    qsizetype m_held = 0;
    qsizetype m_mostHeld = 0;
    bool m_inText = false;
    bool m_refused = false;

    std::optional<BodyParts> m_bodyParts;
    BodyParts m_parts;
    std::shared_ptr<PrintService_ResponseRecord> m_response;
};

xmlNode *Stream::newNode(const Start &s, xmlNode *parent)
{
    // The parser's names are its dictionary's own (libxml2's tree builder takes them
    // so too); a qualified name of an unbound prefix is put in it.
    const xmlChar *name = s.qualified ? xmlDictLookup(m_scratch->dict, s.name, -1) : s.name;
    xmlNode *holder = parent ? nullptr : scopeHolder();
    if (!name || (!parent && !holder)) {
        refuse();
        return nullptr;
    }
    // Only one gathered tree lives at a time.
    Q_ASSERT(parent || !holder->children);
    xmlNode *node = m_tree.element(name, parent ? parent : holder);
    hold(1 + s.nbAttributes);
    if (m_refused) // the stopped parser has let its input go, attribute values with it
        return node;
    // The root's own declarations are in scope already, on the holder. The parser's
    // prefixes and namespace names are its dictionary's, which outlives the tree.
    if (parent)
        for (int i = 0; i < s.nbNamespaces; ++i)
            m_tree.declare(node, s.namespaces[2 * i + 1], s.namespaces[2 * i]);
    // The element's own namespace is left unset: the readers go by local names, and
    // resolve type prefixes through the declarations.
    for (int i = 0; i < s.nbAttributes; ++i) {
        const xmlChar **a = s.attributes + 5 * i;
        const xmlChar *attrName = a[0];
        const bool bound = a[1] && a[2];
        if (a[1] && !a[2]) { // an unbound prefix stays part of the name, as in a tree
            const QByteArray qualified = QByteArray(reinterpret_cast<const char *>(a[1])) + ':'
                                         + reinterpret_cast<const char *>(a[0]);
            attrName = xmlDictLookup(m_scratch->dict, xc(qualified.constData()), -1);
        }
        if (!attrName) {
            refuse();
            return node;
        }
        m_tree.attribute(node, attrName, bound ? a[1] : nullptr, bound ? a[2] : nullptr, a[3], int(a[4] - a[3]));
    }
    return node;
}

xmlNode *Stream::scopeHolder()
{
    const auto same = [](const Binding &a, const Binding &b) { return a.prefix == b.prefix && a.uri == b.uri; };
    if (m_holder && std::equal(m_scope.begin(), m_scope.end(), m_holderScope.begin(), m_holderScope.end(), same))
        return m_holder;
    // Only one gathered tree lives at a time, and the holder changes only between them.
    Q_ASSERT(!m_holder || !m_holder->children);
    if (m_holder)
        xmlFreeNode(m_holder);
    m_holderScope = m_scope;
    m_holder = xmlNewDocNode(m_scratch, nullptr, xc("scope"), nullptr);
    if (!m_holder)
        return nullptr;
    // The innermost binding first: libxml2 refuses a later declaration of a prefix.
    for (auto it = m_scope.rbegin(); it != m_scope.rend(); ++it)
        xmlNewNs(m_holder, it->uri, it->prefix);
    return m_holder;
}

void Stream::start(const xmlChar *localname, const xmlChar *prefix, const xmlChar *uri, int nbNamespaces,
                   const xmlChar **namespaces, int nbAttributes, const xmlChar **attributes)
{
    m_inText = false;
    count(1 + nbAttributes);
    if (m_refused)
        return;
    for (int i = 0; i < nbNamespaces; ++i)
        m_scope.push_back({namespaces[2 * i], namespaces[2 * i + 1]});

    Start s{localname, false, uri ? prefix : nullptr, nbNamespaces, namespaces, nbAttributes, attributes};
    QByteArray qualified;
    if (prefix && !uri) { // an unbound prefix stays part of the name, as in a tree
        qualified = QByteArray(reinterpret_cast<const char *>(prefix)) + ':'
                    + reinterpret_cast<const char *>(localname);
        s.name = xc(qualified.constData());
        s.qualified = true;
    }

    Frame f;
    f.bindings = nbNamespaces;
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
    if (f.gatherRoot && !f.node) {
        f.heldBefore = m_held;
        f.node = newNode(s, nullptr);
    }
    if (f.level == Level::Gather && !f.node) {
        f.gatherRoot = false;
        refuse();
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
    f.heldBefore = m_held;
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
    m_held = f.heldBefore;
}

void Stream::end()
{
    m_inText = false;
    if (m_refused || m_frames.empty())
        return;
    Frame f = std::move(m_frames.back());
    m_frames.pop_back();
    m_scope.resize(m_scope.size() - size_t(f.bindings));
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
    m_held = f.heldBefore;
}

void Stream::text(const xmlChar *chars, int len)
{
    // The parser may hand one text node over in several pieces.
    const bool first = !m_inText;
    m_inText = true;
    if (first)
        count(1);
    if (m_refused || m_frames.empty() || m_frames.back().level != Level::Gather)
        return;
    xmlNode *node = m_frames.back().node;
    if (first || !node->last || node->last->type != XML_TEXT_NODE)
        hold(1);
    m_tree.appendText(node, XML_TEXT_NODE, chars, len);
}

void Stream::cdata(const xmlChar *chars, int len)
{
    other();
    if (m_refused || m_frames.empty() || m_frames.back().level != Level::Gather)
        return;
    hold(1);
    m_tree.appendText(m_frames.back().node, XML_CDATA_SECTION_NODE, chars, len);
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
    streamOf(ctx)->refuse();
}

} // namespace

ReplyRead readReplyStream(const QByteArray &data, const char *responseElement,
                          const std::function<std::shared_ptr<PrintService_ResponseRecord>()> &newResponse,
                          PrintServiceItemSink *sink)
{
    registerServiceNamespaces();
    if (data.isEmpty() || data.size() > soap::kMaxReplyBytes)
        return {};
    const soap::SaxHandlers handlers{.startElement = onStart,
                                     .endElement = onEnd,
                                     .text = onText,
                                     .cdata = onCdata,
                                     .comment = onOther,
                                     .processingInstruction = onProcessingInstruction,
                                     .documentType = onDocumentType};
    Stream stream(data.size(), responseElement, newResponse, sink);
    const bool wellFormed = soap::parseStreaming(data, kStreamOptions, handlers, &stream,
                                                 [&stream](xmlParserCtxtPtr ctxt) { stream.setParser(ctxt); });
    ReplyRead read;
    read.accepted = wellFormed && !stream.refused();
    read.mostHeldNodes = stream.mostHeld();
    if (read.accepted)
        read.bodyParts = stream.takeBodyParts();
    return read;
}

} // namespace printservice::detail
