#include "Common/WebService/PrintService/GatheredTree_p.h"

#include <libxml/parserInternals.h>
#include <QtGlobal>
#include <algorithm>
#include <cstring>

namespace printservice::detail {

namespace {
/// A block holds a few calibration entries' trees; a larger tree takes more blocks,
/// and a text longer than a block a block of its own size.
constexpr size_t kBlockBytes = 64 * 1024;
} // namespace

void *GatheredTree::takeFromNextBlock(size_t bytes, size_t alignment)
{
    while (m_block < m_blocks.size()) {
        Block &b = m_blocks[m_block];
        const size_t start = (m_used + alignment - 1) / alignment * alignment;
        if (start + bytes <= b.size) {
            m_used = start + bytes;
            return b.bytes.get() + start;
        }
        ++m_block;
        m_used = 0;
    }
    const size_t size = std::max(kBlockBytes, bytes);
    m_blocks.push_back({std::make_unique<std::byte[]>(size), size});
    m_block = m_blocks.size() - 1;
    m_used = bytes;
    // new[] aligns for every fundamental type.
    return m_blocks.back().bytes.get();
}

const xmlChar *GatheredTree::copy(const xmlChar *chars, size_t len)
{
    auto *out = static_cast<xmlChar *>(take(len + 1, 1));
    if (len)
        std::memcpy(out, chars, len);
    out[len] = 0;
    return out;
}

void GatheredTree::appendChild(xmlNode *parent, xmlNode *child)
{
    child->parent = parent;
    child->prev = parent->last;
    if (parent->last)
        parent->last->next = child;
    else
        parent->children = child;
    parent->last = child;
}

xmlNode *GatheredTree::element(const xmlChar *name, xmlNode *parent)
{
    Q_ASSERT(name && parent);
    auto *node = take<xmlNode>();
    *node = xmlNode{};
    node->type = XML_ELEMENT_NODE;
    node->name = name;
    node->doc = m_doc;
    appendChild(parent, node);
    return node;
}

xmlNs *GatheredTree::namespaceOf(const xmlChar *prefix, const xmlChar *href)
{
    // Dictionary strings: the same name is the same pointer.
    for (xmlNs *ns : m_namespaces)
        if (ns->prefix == prefix && ns->href == href)
            return ns;
    auto *ns = take<xmlNs>();
    *ns = xmlNs{};
    ns->type = XML_NAMESPACE_DECL;
    ns->href = href;
    ns->prefix = prefix;
    m_namespaces.push_back(ns);
    return ns;
}

xmlAttr *GatheredTree::attribute(xmlNode *element, const xmlChar *name, const xmlChar *prefix, const xmlChar *href,
                                 const xmlChar *value, int len)
{
    Q_ASSERT(element->type == XML_ELEMENT_NODE && len >= 0);
    Q_ASSERT(!href == !prefix);
    auto *attr = take<xmlAttr>();
    *attr = xmlAttr{};
    attr->type = XML_ATTRIBUTE_NODE;
    attr->name = name;
    attr->ns = href ? namespaceOf(prefix, href) : nullptr;
    attr->doc = m_doc;
    attr->parent = element;
    auto *text = take<xmlNode>();
    *text = xmlNode{};
    text->type = XML_TEXT_NODE;
    text->name = xmlStringText;
    text->doc = m_doc;
    text->content = const_cast<xmlChar *>(copy(value, size_t(len)));
    text->parent = reinterpret_cast<xmlNode *>(attr);
    attr->children = attr->last = text;
    // In document order, as the readers expect.
    xmlAttr *last = element->properties;
    while (last && last->next)
        last = last->next;
    if (last) {
        last->next = attr;
        attr->prev = last;
    } else {
        element->properties = attr;
    }
    return attr;
}

void GatheredTree::declare(xmlNode *element, const xmlChar *href, const xmlChar *prefix)
{
    if (prefix && xmlStrEqual(prefix, reinterpret_cast<const xmlChar *>("xml")))
        return;
    xmlNs *last = nullptr;
    for (xmlNs *n = element->nsDef; n; n = n->next) {
        if (xmlStrEqual(n->prefix, prefix))
            return;
        last = n;
    }
    auto *ns = take<xmlNs>();
    *ns = xmlNs{};
    ns->type = XML_NAMESPACE_DECL;
    ns->href = href;
    ns->prefix = prefix;
    (last ? last->next : element->nsDef) = ns;
}

void GatheredTree::appendText(xmlNode *parent, xmlElementType type, const xmlChar *chars, int len)
{
    Q_ASSERT(type == XML_TEXT_NODE || type == XML_CDATA_SECTION_NODE);
    Q_ASSERT(len >= 0);
    xmlNode *last = parent->last;
    if (type == XML_TEXT_NODE && last && last->type == XML_TEXT_NODE) {
        const size_t had = std::strlen(reinterpret_cast<const char *>(last->content));
        auto *joined = static_cast<xmlChar *>(take(had + size_t(len) + 1, 1));
        std::memcpy(joined, last->content, had);
        std::memcpy(joined + had, chars, size_t(len));
        joined[had + size_t(len)] = 0;
        last->content = joined;
        return;
    }
    auto *text = take<xmlNode>();
    *text = xmlNode{};
    text->type = type;
    text->name = type == XML_TEXT_NODE ? xmlStringText : nullptr;
    text->doc = m_doc;
    text->content = const_cast<xmlChar *>(copy(chars, size_t(len)));
    appendChild(parent, text);
}

} // namespace printservice::detail
