#pragma once
// Reading a reply as libxml2's SAX parser streams through it: no tree of the whole
// document is built. The envelope, its Body and the response element are followed
// by their events; each item of a response's list field, each other field and each
// fault is gathered into a small element tree of its own, read by the records'
// readers (the same rules as for a whole tree) and let go at once.
//
// Bounds, each checked as the reply streams in; a reply that passes one is refused at
// once (logged with the query and the bound) and reads as a failed query:
// - its size (soap::kMaxReplyBytes);
// - the nodes it holds, every kind counted, text, CDATA and namespace declarations
//   included (soap::maxNodesFor);
// - the bytes held at any one moment: the gathered tree (elements, attributes,
//   declarations, texts) and the namespace scope, within a small multiple of the
//   bytes read so far (maxHeldBytesFor);
// - nesting (kMaxNestingDepth) and the length of one text (kMaxTextBytes), the bounds
//   a whole-document read of libxml2 keeps and its push parser does not.
// A reply with a document type declaration is refused (SOAP allows none), so no entity
// but the predefined ones can occur, and nothing is ever fetched. Private to the
// library.

#include "Common/WebService/PrintService/PrintServiceSoap.h"

#include <functional>

namespace printservice::detail {

/// Bytes a reply may hold at once, read so far \a bytesRead: every reply gets the
/// allowance (a gathered list item of real replies takes a few kilobytes), and
/// kHeldBytesPerByteRead bytes more for each byte read. A gathered node (libxml2's
/// structure) costs a hundred bytes or more, an element of a reply four bytes or more:
/// a reply of tiny elements in one item is refused long before it could hold thirty
/// times its size.
inline constexpr qsizetype kHeldBytesAllowance = 4 * 1024 * 1024;
inline constexpr qsizetype kHeldBytesPerByteRead = 2;
qsizetype maxHeldBytesFor(qsizetype bytesRead);
/// Levels of elements, the envelope counted as one (a whole-document read of libxml2
/// refuses deeper ones too). The readers of typed values recurse per level.
inline constexpr qsizetype kMaxNestingDepth = 256;
/// The longest text or CDATA run one element may hold (libxml2's own bound on a text
/// node of a whole-document read).
inline constexpr qsizetype kMaxTextBytes = 10'000'000;

/// The bound a refused reply passed.
enum class ReplyBound { None, Size, Nodes, HeldBytes, Nesting, TextLength, DocumentType };
/// A short description of the bound, for the log.
QString describeBound(ReplyBound bound, qsizetype replyBytes);

using BodyParts = QList<std::shared_ptr<soap::SoapObject>>;

/// What the reply's Body elements hold, in document order (the last Body's parts),
/// or nothing when the reply is refused: not well formed, above a bound, or with a
/// document type declaration. A reply without a Body has no parts to give: an empty
/// optional inside an accepted read (`accepted` true).
struct ReplyRead
{
    bool accepted = false;
    std::optional<BodyParts> bodyParts;
    /// The bound a refused reply passed (None: accepted, or not well formed).
    ReplyBound bound = ReplyBound::None;
    /// The most bytes held at one moment (maxHeldBytesFor), and the bound then.
    qsizetype mostHeldBytes = 0;
    qsizetype heldBoundThen = 0;
};

/// Reads the reply: the Body's children of the local name \a responseElement become
/// records made by \a newResponse, faults under the prefix "soap" faults. The items
/// of the records' list fields go to \a sink when it takes them (may be null). NUL
/// bytes after the document are no part of it (some servers end the body with one).
ReplyRead readReplyStream(const QByteArray &data, const char *responseElement,
                          const std::function<std::shared_ptr<PrintService_ResponseRecord>()> &newResponse,
                          PrintServiceItemSink *sink);

} // namespace printservice::detail
