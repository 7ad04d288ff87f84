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
/// Attribute namespaces a tree shares among its attributes: real trees name one or
/// two; past this each further one takes a declaration of its own instead of a search
/// that would grow with every namespace a hostile tree names.
constexpr size_t kSharedNamespaces = 8;
/// The text buffer kept from tree to tree; a longer one is let go with its tree.
constexpr size_t kKeptTextBytes = 64 * 1024;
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
    m_blockBytes += size;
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

void GatheredTree::clear()
{
    m_block = 0;
    m_used = 0;
    m_namespaces.clear();
    m_lastAttribute = nullptr;
    m_lastDeclared = nullptr;
    m_open = nullptr;
    m_joined = false;
    m_openText.clear();
    if (m_openText.capacity() > kKeptTextBytes)
        std::string().swap(m_openText);
    // A block of a text longer than a block is let go with its tree; the others stay.
    std::erase_if(m_blocks, [this](const Block &b) {
        if (b.size <= kBlockBytes)
            return false;
        m_blockBytes -= b.size;
        return true;
    });
}

void GatheredTree::closeText()
{
    if (m_open && m_joined) {
        m_open->content = const_cast<xmlChar *>(
            copy(reinterpret_cast<const xmlChar *>(m_openText.data()), m_openText.size()));
        m_openText.clear();
    }
    m_open = nullptr;
    m_joined = false;
}

xmlNode *GatheredTree::element(const xmlChar *name, xmlNode *parent)
{
    Q_ASSERT(name && parent);
    closeText();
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
    if (m_namespaces.size() < kSharedNamespaces)
        m_namespaces.push_back(ns);
    return ns;
}

xmlAttr *GatheredTree::attribute(xmlNode *element, const xmlChar *name, const xmlChar *prefix, const xmlChar *href,
                                 const xmlChar *value, int len)
{
    Q_ASSERT(element->type == XML_ELEMENT_NODE && len >= 0);
    Q_ASSERT(!href == !prefix);
    closeText();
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
    // In document order, as the readers expect. An element's attributes come one
    // after another: the last one taken is the element's last attribute.
    xmlAttr *last = m_lastAttribute && m_lastAttribute->parent == element ? m_lastAttribute : nullptr;
    Q_ASSERT(last || !element->properties);
    m_lastAttribute = attr;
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
    closeText();
    auto *ns = take<xmlNs>();
    *ns = xmlNs{};
    ns->type = XML_NAMESPACE_DECL;
    ns->href = href;
    ns->prefix = prefix;
    // An element's declarations come one after another, before its children.
    xmlNs *last = element->nsDef ? m_lastDeclared : nullptr;
    Q_ASSERT(!last || !last->next);
    (last ? last->next : element->nsDef) = ns;
    m_lastDeclared = ns;
}

void GatheredTree::appendText(xmlNode *parent, xmlElementType type, const xmlChar *chars, int len)
{
    Q_ASSERT(type == XML_TEXT_NODE || type == XML_CDATA_SECTION_NODE);
    Q_ASSERT(len >= 0);
    if (m_open && parent->last == m_open && m_open->type == type) {
        // A second piece moves the text into the buffer, which grows by doubling:
        // each byte is copied a bounded number of times.
        if (!m_joined) {
            m_openText.assign(reinterpret_cast<const char *>(m_open->content), m_openLength);
            m_joined = true;
        }
        m_openText.append(reinterpret_cast<const char *>(chars), size_t(len));
        m_open->content = reinterpret_cast<xmlChar *>(m_openText.data());
        return;
    }
    closeText();
    // Most texts come in one piece: straight into the blocks.
    auto *text = take<xmlNode>();
    *text = xmlNode{};
    text->type = type;
    text->name = type == XML_TEXT_NODE ? xmlStringText : nullptr;
    text->doc = m_doc;
    text->content = const_cast<xmlChar *>(copy(chars, size_t(len)));
    appendChild(parent, text);
    m_open = text;
    m_openLength = size_t(len);
}

} // namespace printservice::detail
