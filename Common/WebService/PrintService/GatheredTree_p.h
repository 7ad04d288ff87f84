#pragma once
// The storage of the small element trees a reply stream gathers (ReplyStream.cpp):
// one tree at a time, its elements, attributes, namespace declarations and texts
// carved out of a few blocks kept from tree to tree, instead of an allocation each
// from libxml2 and a free each when the tree is let go. The nodes are libxml2's own
// structures, read by the records' readers like any tree; nothing of libxml2 may
// free or change them, so they are never handed to a libxml2 call that does.
// Private to the library.

#include <libxml/tree.h>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace printservice::detail {

class GatheredTree
{
public:
    /// Nodes of the document \a doc; their names are the document dictionary's.
    explicit GatheredTree(xmlDoc *doc) : m_doc(doc) {}
    GatheredTree(const GatheredTree &) = delete;
    GatheredTree &operator=(const GatheredTree &) = delete;

    /// A new element named \a name (a dictionary string), the last child of \a parent.
    xmlNode *element(const xmlChar *name, xmlNode *parent);
    /// A new attribute of the element holding one text node of the value. A prefixed
    /// one names its namespace as the parser resolved it (\a prefix and \a href are
    /// dictionary strings): the readers look at the namespace's name only.
    xmlAttr *attribute(xmlNode *element, const xmlChar *name, const xmlChar *prefix, const xmlChar *href,
                       const xmlChar *value, int len);
    /// Declares the prefix (null: the default namespace) on the element, after its
    /// earlier declarations; "xml" is never declared, as libxml2's xmlNewNs does. The
    /// parser refuses a prefix declared twice on one element, so no search is needed.
    void declare(xmlNode *element, const xmlChar *href, const xmlChar *prefix);
    /// Text or CDATA as the parent's last child. A piece right after a piece of the same
    /// text joins it: the parser hands a long text over in many pieces, and the text
    /// being joined grows in a buffer of its own, so that a text of any length is
    /// gathered in time and memory linear in its length.
    void appendText(xmlNode *parent, xmlElementType type, const xmlChar *chars, int len);
    /// Lets every node go at once; the blocks stay for the next tree.
    void clear();
    /// The memory the tree holds, in bytes: its blocks and the text being joined.
    size_t heldBytes() const { return m_blockBytes + m_openText.capacity(); }

private:
    template <class T> T *take() { return static_cast<T *>(take(sizeof(T), alignof(T))); }
    void *take(size_t bytes, size_t alignment)
    {
        // Most takes fit in the block being filled.
        if (m_block < m_blocks.size()) {
            const size_t start = (m_used + alignment - 1) / alignment * alignment;
            if (start + bytes <= m_blocks[m_block].size) {
                m_used = start + bytes;
                return m_blocks[m_block].bytes.get() + start;
            }
        }
        return takeFromNextBlock(bytes, alignment);
    }
    void *takeFromNextBlock(size_t bytes, size_t alignment);
    xmlNs *namespaceOf(const xmlChar *prefix, const xmlChar *href);
    const xmlChar *copy(const xmlChar *chars, size_t len);
    static void appendChild(xmlNode *parent, xmlNode *child);
    /// Ends the last text: a text being joined moves into the blocks.
    void closeText();

    struct Block
    {
        std::unique_ptr<std::byte[]> bytes;
        size_t size;
    };
    xmlDoc *m_doc;
    std::vector<Block> m_blocks;
    size_t m_block = 0;      ///< the block being filled
    size_t m_used = 0;       ///< bytes of it taken
    size_t m_blockBytes = 0; ///< the blocks' sizes, together
    /// The attributes' namespaces in this tree: a tree names one or two.
    std::vector<xmlNs *> m_namespaces;
    /// The last text node, while nothing follows it; from its second piece on its
    /// bytes are held in m_openText (m_joined) until a node follows.
    xmlNode *m_open = nullptr;
    size_t m_openLength = 0; ///< its first piece's length
    bool m_joined = false;
    xmlAttr *m_lastAttribute = nullptr; ///< the attribute taken last
    xmlNs *m_lastDeclared = nullptr;    ///< the declaration taken last
    std::string m_openText;
};

} // namespace printservice::detail
