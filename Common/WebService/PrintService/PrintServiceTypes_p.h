#pragma once
// Small helpers shared by the record readers and writers. Private to the library.

#include "Common/WebService/PrintService/PrintServiceTypes.h"

namespace printservice::detail {

inline const xmlChar *xc(const char *s)
{
    return reinterpret_cast<const xmlChar *>(s);
}
inline bool isElement(const xmlNode *n)
{
    return n->type == XML_ELEMENT_NODE;
}
inline bool nameIs(const xmlNode *n, const char *name)
{
    return xmlStrEqual(n->name, xc(name));
}

inline void setAttribute(xmlNode *node, const char *name, const QString &value)
{
    const QByteArray v = value.toUtf8();
    xmlSetProp(node, xc(name), xc(v.constData()));
}

/// Reads the element as a record of class T (the default of a typed reading).
template <class T> std::optional<PrintService_Value> readRecordValue(xmlNode *node)
{
    return PrintService_Value(
        std::static_pointer_cast<PrintService_Record>(PrintService_Record::deserializeNode<T>(node)));
}

/// Appends the value as a child element of the name: a string as text, a record
/// through its own writer.
void appendValue(xmlNode *parent, const char *name, const PrintService_Value &value);

} // namespace printservice::detail
