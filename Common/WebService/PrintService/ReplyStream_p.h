#pragma once
// Reading a reply as libxml2's SAX parser streams through it: no tree of the whole
// document is built. The envelope, its Body and the response element are followed
// by their events; each item of a response's list field, each other field and each
// fault is gathered into a small element tree of its own, read by the records'
// readers (the same rules as for a whole tree) and let go at once.
//
// Bounds: the reply's size (soap::kMaxReplyBytes); the nodes it holds, every kind
// counted, text and CDATA included (soap::maxNodesFor); and the nodes gathered at
// any one moment (maxHeldNodesFor). A reply with a document type declaration is
// refused (SOAP allows none), so no entity but the predefined ones can occur, and
// nothing is ever fetched. Private to the library.

#include "Common/WebService/PrintService/PrintServiceSoap.h"

#include <functional>

namespace printservice::detail {

/// Gathered tree nodes a reply may hold at once: every reply gets the allowance, and
/// one more node for each kBytesPerHeldNode bytes. A gathered node (libxml2's node
/// structure, in the stream's blocks) costs a hundred bytes or more, so the held
/// trees stay near the reply's own size.
inline constexpr qsizetype kHeldNodeAllowance = 16 * 1024;
inline constexpr qsizetype kBytesPerHeldNode = 96;
qsizetype maxHeldNodesFor(qsizetype replyBytes);

using BodyParts = QList<std::shared_ptr<soap::SoapObject>>;

/// What the reply's Body elements hold, in document order (the last Body's parts),
/// or nothing when the reply is refused: not well formed, above a bound, or with a
/// document type declaration. A reply without a Body has no parts to give: an empty
/// optional inside an accepted read (`accepted` true).
struct ReplyRead
{
    bool accepted = false;
    std::optional<BodyParts> bodyParts;
    /// The most gathered tree nodes held at one moment.
    qsizetype mostHeldNodes = 0;
};

/// Reads the reply: the Body's children of the local name \a responseElement become
/// records made by \a newResponse, faults under the prefix "soap" faults. The items
/// of the records' list fields go to \a sink when it takes them (may be null).
ReplyRead readReplyStream(const QByteArray &data, const char *responseElement,
                          const std::function<std::shared_ptr<PrintService_ResponseRecord>()> &newResponse,
                          PrintServiceItemSink *sink);

} // namespace printservice::detail
