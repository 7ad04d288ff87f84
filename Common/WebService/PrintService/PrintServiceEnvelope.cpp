// The envelope writer of the records' writer side.

#include "Common/WebService/PrintService/PrintServiceTypes.h"
#include "Common/WebService/PrintService/PrintServiceTypes_p.h"

using namespace printservice;
using namespace printservice::detail;

// ---- envelope writer -------------------------------------------------------------

PrintServiceSoap_envelope &PrintServiceSoap_envelope::sharedInstance()
{
    // Constructed on the first call, once even when several threads arrive together, and shared by
    // every caller.
    static PrintServiceSoap_envelope instance;
    return instance;
}

// Builds the whole envelope as a libxml2 tree, each record supplying its own node under the key it
// is paired with, and then prints the tree to text.
QString PrintServiceSoap_envelope::serializedFormUsingHeaderElements(
    const QList<std::pair<QString, std::shared_ptr<PrintService_Record>>> &headerElements,
    const QList<std::pair<QString, std::shared_ptr<PrintService_Record>>> &bodyElements) const
{
    soap::ensureParserReady();
    // The nodes made below are linked into this document, so they go with it on return.
    soap::XmlDocument doc(xmlNewDoc(xc("1.0")));
    if (!doc)
        return QString(QLatin1String(""));
    xmlNode *root = xmlNewDocNode(doc.get(), nullptr, xc("Envelope"), nullptr);
    xmlDocSetRootElement(doc.get(), root);
    xmlNs *envNs = xmlNewNs(root, xc(soap::kEnvelopeNamespace), xc("s"));
    // xmlNewNs only declares the prefix on the root; this call puts the root itself into the
    // envelope namespace.
    xmlSetNs(root, envNs);
    // Declared once here, so the records' type attributes below resolve on reading.
    xmlNewNs(root, xc(soap::kSchemaInstanceNamespace), xc("xsi"));
    xmlNewNs(root, xc(soap::kSchemaNamespace), xc("xsd"));
    xmlNewNs(root, xc(kServiceNamespace), xc(kServicePrefix));

    // An empty list leaves its section out altogether, and a null record is skipped without a
    // trace; a list of nulls only still gives an empty section.
    const auto addSection = [&](const char *name, const auto &elements) {
        if (elements.isEmpty())
            return;
        xmlNode *section = xmlNewChild(root, envNs, xc(name), nullptr);
        for (const auto &[key, record] : elements)
            if (record)
                xmlAddChild(section, record->xmlNodeForDoc(doc.get(), key));
    };
    addSection("Header", headerElements);
    addSection("Body", bodyElements);

    xmlChar *buffer = nullptr;
    int size = 0;
    // The buffer is allocated by libxml2, so it is released with xmlFree, and only after fromUtf8
    // has copied it. The last argument asks for indented output.
    xmlDocDumpFormatMemoryEnc(doc.get(), &buffer, &size, "UTF-8", 1);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(buffer), size);
    xmlFree(buffer);
    return text;
}
