// Reading the service's records from reply elements, the result enumerations, the
// writer side, and the guards on untrusted replies. No server is involved here.

#include "Common/WebService/PrintService/PrintServiceTypes.h"

#include "TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace printservice;

namespace {

/// Parses a snippet inside an element that declares the usual namespaces.
class Snippet
{
public:
    // Builds a root element around the snippet and parses it with the function used for replies.
    // Declarations passed by a caller replace the usual ones entirely, so they must include xsi if
    // the snippet uses xsi:type. If parsing fails, the document is null and node() returns null.
    // Both texts go into one arg call, so a %1 inside the snippet would not be substituted again.
    explicit Snippet(const QString &inner,
                     const QString &declarations = QStringLiteral(
                         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                         "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:ps=\"orvanel:vktl\""))
        : m_doc(soap::parseUntrusted(QStringLiteral("<root %1>%2</root>").arg(declarations, inner).toUtf8()))
    {}
    /// The first element child of the root.
    xmlNode *node() const
    {
        // The returned node belongs to the document, so it is valid only while the Snippet lives;
        // callers keep the Snippet in a named variable for that reason.
        xmlNode *root = m_doc ? xmlDocGetRootElement(m_doc.get()) : nullptr;
        // White space between tags produces text nodes, so the first child need not be an element.
        for (xmlNode *c = root ? root->children : nullptr; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE)
                return c;
        return nullptr;
    }

private:
    soap::XmlDocument m_doc;
};

// Flattens a value list for comparison with a plain string list. A value that is not a string
// becomes the marker <record>, so its place and count are still checked though its content is not.
QStringList strings(const QList<PrintService_Value> &items)
{
    QStringList out;
    for (const auto &v : items)
        out.append(asString(v) ? *asString(v) : QStringLiteral("<record>"));
    return out;
}

// Each enumeration is a list of texts numbered from 1, with 0 kept for a text that is not in it.
// Checks near the end of a list guard the numbering: an entry added or removed earlier would shift
// them.
TEST(PrintServiceEnumerations, TextsMapToPositionsFromOne)
{
    EXPECT_EQ(PrintService_ServiceResult_enumFromString(QStringLiteral("OK")), 1);
    EXPECT_EQ(PrintService_CmsResResult_enumFromString(QStringLiteral("OK")), 1);
    EXPECT_EQ(PrintService_ResourceResult_enumFromString(QStringLiteral("OK")), 1);
    // Matching is exact: another case, an empty text or a leading blank gives 0 instead of a near
    // match.
    for (const QString &bad : {QStringLiteral("ok"), QStringLiteral(""), QStringLiteral(" OK")})
        EXPECT_EQ(PrintService_ServiceResult_enumFromString(bad), 0) << bad.toStdString();
    EXPECT_EQ(PrintService_ServiceResult_enumFromString(QStringLiteral("Error")), 41);
    EXPECT_EQ(PrintService_CmsResResult_enumFromString(QStringLiteral("CalibPrtPapsizeTooSmall")), 6);
    EXPECT_EQ(PrintService_ResourceResult_enumFromString(QStringLiteral("IccVersionError")), 51);
    // Zero and the first number past the end both give an empty text. With 51 found above and 52
    // empty here, this list ends at 51; ServiceResult likewise ends at 41.
    EXPECT_EQ(PrintService_ResourceResult_stringFromEnum(0), QString());
    EXPECT_EQ(PrintService_ResourceResult_stringFromEnum(52), QString());
    EXPECT_EQ(PrintService_ResourceResult_stringFromEnum(16), QStringLiteral("Unsupperted"));
    EXPECT_EQ(PrintService_ServiceResult_stringFromEnum(42), QString());
}

// Reads a key and value pair with different type attributes on val. A type counts by the namespace
// its prefix is bound to, not by the prefix itself. If the type cannot be resolved, the element's
// own text is used, and without text there is no value.
TEST(PrintServiceReading, PairValuesFollowTheirType)
{
    struct Case
    {
        const char *name;
        QString xml;
        // Empty means the declarations Snippet uses by default.
        QString declarations;
        // Nothing means that val() holds no value, which is not the same as an empty string. The
        // text field is read only for Text.
        enum { Nothing, Text, Array } expect;
        QString text;
    };
    const QString usual;
    // ps is bound to the service namespace, so ps:PropArray is read as an array. zz is bound to
    // nothing, so the same local name gives the text own, or no value when the element is empty.
    // In the last row the prefix is declared, but for a foreign namespace, and again there is no
    // value.
    const QList<Case> cases{
        {"xsd:int", QStringLiteral("<item key=\"k\"><val xsi:type=\"xsd:int\">5</val></item>"), usual, Case::Text, "5"},
        {"untyped", QStringLiteral("<item key=\"k\"><val>plain</val></item>"), usual, Case::Text, "plain"},
        {"service array, any prefix",
         QStringLiteral("<item key=\"k\"><val xsi:type=\"ps:PropArray\"><item>a</item></val></item>"),
         usual,
         Case::Array,
         {}},
        {"undeclared prefix with text",
         QStringLiteral("<item key=\"k\"><val xsi:type=\"zz:PropArray\">own</val></item>"), usual, Case::Text, "own"},
        {"undeclared prefix, no text",
         QStringLiteral("<item key=\"k\"><val xsi:type=\"zz:PropArray\"/></item>"),
         usual,
         Case::Nothing,
         {}},
        {"no val", QStringLiteral("<item key=\"k\"/>"), usual, Case::Nothing, {}},
        {"type in a foreign namespace",
         QStringLiteral("<item key=\"k\"><val xsi:type=\"f:PropArray\"/></item>"),
         QStringLiteral("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:f=\"urn:foreign\""),
         Case::Nothing,
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Snippet s = c.declarations.isEmpty() ? Snippet(c.xml) : Snippet(c.xml, c.declarations);
        ASSERT_TRUE(s.node());
        const auto pair = PrintService_Record::deserializeNode<PrintService_PropKeyValue>(s.node());
        EXPECT_EQ(pair->key(), QStringLiteral("k"));
        switch (c.expect) {
        case Case::Nothing: EXPECT_FALSE(pair->val()); break;
        case Case::Text:
            // Presence is asserted before the kind, because the next line dereferences val().
            ASSERT_TRUE(pair->val());
            ASSERT_TRUE(asString(*pair->val()));
            EXPECT_EQ(*asString(*pair->val()), c.text);
            break;
        case Case::Array:
            ASSERT_TRUE(pair->val());
            ASSERT_TRUE(asArray(*pair->val()));
            EXPECT_EQ(strings(asArray(*pair->val())->item()), QStringList{"a"});
            break;
        }
    }
}

// Items may be typed or untyped, and each must appear once whichever way it is recognised. An
// empty untyped item is dropped, so <item/><item>y</item> gives the single entry y and list
// positions need not match those in the XML.
TEST(PrintServiceReading, ArrayItemsAreListedOnceEach)
{
    // In the indented row, the white space around the nested dictionary must not turn into an
    // extra text entry, and the pair inside it must not be listed beside it: the result is one
    // record.
    const QList<std::tuple<const char *, QString, QStringList>> cases{
        {"typed strings",
         QStringLiteral("<a><item xsi:type=\"xsd:string\">x</item><item xsi:type=\"xsd:string\">y</item></a>"),
         {"x", "y"}},
        {"untyped strings", QStringLiteral("<a><item>x</item><item>y</item></a>"), {"x", "y"}},
        {"empty item", QStringLiteral("<a><item/><item>y</item></a>"), {"y"}},
        {"pretty dictionary",
         QStringLiteral(
             "<a>\n  <item xsi:type=\"ps:PropDict\">\n    <item key=\"k\"><val>v</val></item>\n  </item>\n</a>"),
         {"<record>"}},
    };
    for (const auto &[name, xml, expected] : cases) {
        SCOPED_TRACE(name);
        // The Snippet has to outlive the read below, since it owns the node.
        const Snippet s(xml);
        const auto array = PrintService_Record::deserializeNode<PrintService_PropArray>(s.node());
        EXPECT_EQ(strings(array->item()), expected);
    }
}

TEST(PrintServiceReading, DictionaryAttributeAndResponseFields)
{
    // The element named other checks that unknown children are skipped: the dictionary still holds
    // one item.
    const Snippet withD(QStringLiteral("<dict d=\"7\"><item key=\"a\"><val>1</val></item><other/></dict>"));
    const auto dict = PrintService_Record::deserializeNode<PrintService_PropDict>(withD.node());
    EXPECT_EQ(dict->d(), 7);
    ASSERT_EQ(dict->item().size(), 1);
    EXPECT_EQ(asPair(dict->item().first())->key(), QStringLiteral("a"));
    const Snippet withoutD(QStringLiteral("<dict/>"));
    // A missing d stays unset and does not become 0, so the two cases can be told apart.
    EXPECT_FALSE(PrintService_Record::deserializeNode<PrintService_PropDict>(withoutD.node())->d());

    // A later element replaces an earlier one; an empty nDetail counts as 0.
    const Snippet reply(QStringLiteral("<r><status>Error</status><status>OK</status><nDetail/><bResult>yes</bResult>"
                                       "<resInfo><item xsi:type=\"ps:PropDict\"/></resInfo></r>"));
    const auto response = PrintService_Record::deserializeNode<PrintService_GetJobResourceListResponse>(reply.node());
    // The reply has status Error followed by OK, and the later one wins.
    EXPECT_EQ(response->status(), PrintService_ResultOK);
    EXPECT_EQ(response->nDetail(), 0.0);
    // The text yes does not count as true.
    EXPECT_FALSE(response->bResult());
    ASSERT_TRUE(response->resInfo());
    // An item with a type is kept even though its dictionary has no content, unlike the empty
    // untyped item in an array.
    EXPECT_EQ(response->resInfo()->item().size(), 1);
}

// Writes a dictionary through the shared envelope, checks the text, then parses that text and
// walks back to the same values. The text checks catch a changed format, while the read-back
// catches a writer and reader that no longer agree.
TEST(PrintServiceWriting, RecordsWriteTypedElementsThatReadBack)
{
    auto pair = std::make_shared<PrintService_PropKeyValue>();
    pair->setKey(QStringLiteral("IotId"));
    pair->setVal(PrintService_Value(QStringLiteral("1")));
    auto dict = std::make_shared<PrintService_PropDict>();
    dict->setD(0);
    // A value holds records through their base class, hence the cast; the real type shows again in
    // the xsi:type written for the item.
    dict->addItem(PrintService_Value(std::static_pointer_cast<PrintService_Record>(pair)));

    // The first argument takes header elements, the second the body elements by name. The name
    // becomes the tag, and the type goes into the attribute.
    const QString text = PrintServiceSoap_envelope::sharedInstance().serializedFormUsingHeaderElements(
        {}, {{QStringLiteral("initDict"), dict}});
    EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("<initDict xsi:type=\"PrintService:PropDict\" d=\"0\">")));
    EXPECT_TRUE(text.contains(QStringLiteral("<item xsi:type=\"PrintService:PropKeyValue\" key=\"IotId\">")));
    // A plain string value is written without a type attribute, so reading it back relies on the
    // rule for untyped text.
    EXPECT_TRUE(text.contains(QStringLiteral("<val>1</val>")));

    // What is written reads back into the same tree.
    const auto doc = soap::parseUntrusted(text.toUtf8());
    ASSERT_TRUE(doc);
    // No header elements were passed, so the first element under the envelope is taken to be the
    // body; text nodes are stepped over here and one level further down.
    xmlNode *body = xmlDocGetRootElement(doc.get())->children;
    while (body && body->type != XML_ELEMENT_NODE)
        body = body->next;
    ASSERT_TRUE(body);
    xmlNode *element = body->children;
    while (element && element->type != XML_ELEMENT_NODE)
        element = element->next;
    ASSERT_TRUE(element);
    // The second argument is the fallback for an element whose type is not recognised. It returns
    // nothing here, so a value can only come from the written type attribute.
    const auto read = readTyped(element, [](xmlNode *) { return std::optional<PrintService_Value>(); });
    ASSERT_TRUE(read);
    const auto back = asDict(*read);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->d(), 0);
    ASSERT_EQ(back->item().size(), 1);
    EXPECT_EQ(asPair(back->item().first())->key(), QStringLiteral("IotId"));
    EXPECT_EQ(*asString(*asPair(back->item().first())->val()), QStringLiteral("1"));

    // Written on its own, an element declares what its type attribute needs.
    soap::XmlDocument bare(xmlNewDoc(BAD_CAST "1.0"));
    xmlNode *alone = dict->xmlNodeForDoc(bare.get(), QStringLiteral("dict"));
    // From here the document owns the node and frees it, so the node must not be freed separately.
    xmlDocSetRootElement(bare.get(), alone);
    // The type resolves without an envelope around it, which requires the prefix to be declared on
    // the element itself.
    EXPECT_TRUE(readTyped(alone, [](xmlNode *) { return std::optional<PrintService_Value>(); }).has_value());

    // With nothing to write, the envelope omits Header and Body altogether instead of writing them
    // empty.
    const QString empty = PrintServiceSoap_envelope::sharedInstance().serializedFormUsingHeaderElements({}, {});
    EXPECT_TRUE(empty.contains(QStringLiteral("<s:Envelope")));
    EXPECT_FALSE(empty.contains(QStringLiteral("Body")));
    EXPECT_FALSE(empty.contains(QStringLiteral("Header")));
}

// Writes one response and one request and looks for their fields in the text. A field that was not
// set leaves no element behind, as resInfo shows.
TEST(PrintServiceWriting, ResponsesAndRequestsWriteTheirSetFields)
{
    auto response = std::make_shared<PrintService_GetJobResourceListResponse>();
    // The status is stored as a number and written as its text, so this passes through the
    // enumeration table in both directions.
    response->setStatus(PrintService_ServiceResult_enumFromString(QStringLiteral("JobNotFound")));
    response->setNDetail(3);
    // False is a set value and must be written; it is not treated like a missing field.
    response->setBResult(false);
    auto request = std::make_shared<PrintService_GetJobResourceList>();
    request->setType(14);
    request->setSelect(QStringLiteral("SYSTEM_DEFAULT"));
    request->setIotId(1);
    const QString text = PrintServiceSoap_envelope::sharedInstance().serializedFormUsingHeaderElements(
        {}, {{QStringLiteral("r"), response}, {QStringLiteral("q"), request}});
    EXPECT_TRUE(text.contains(QStringLiteral("<status>JobNotFound</status>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<bResult>false</bResult>")));
    // The number is held as floating point, yet 3 is written without a decimal part.
    EXPECT_TRUE(text.contains(QStringLiteral("<nDetail>3</nDetail>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<type>14</type>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<select>SYSTEM_DEFAULT</select>")));
    // Though iotId was set on the request above, the writer leaves it out.
    EXPECT_FALSE(text.contains(QStringLiteral("iotId")));
    EXPECT_FALSE(text.contains(QStringLiteral("resInfo")));
}

// Works with real files, so an entity or DTD that was loaded after all would put recognisable text
// into the result. Without the files, a failed load and a refused load would look the same.
TEST(PrintServiceReplies, UntrustedRepliesNeitherFetchNorExpand)
{
    const QString dir = testenv::freshDirectory(QStringLiteral("xxe"));
    QFile secret(dir + QStringLiteral("/secret.txt"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("TOP-SECRET");
    // Closing flushes the content, so the file is complete on disk before the parser runs.
    secret.close();
    QFile dtd(dir + QStringLiteral("/evil.dtd"));
    ASSERT_TRUE(dtd.open(QIODevice::WriteOnly));
    dtd.write("<!ENTITY fromDtd \"DTD-WAS-LOADED\">");
    dtd.close();

    // Combines an external DTD, an entity that names a local file and a nested internal entity: b
    // would expand to 10 times 10, or 100 characters. Both file addresses are filled from the one
    // directory argument.
    const QByteArray reply = QStringLiteral(
                                 "<?xml version=\"1.0\"?>\n"
                                 "<!DOCTYPE r SYSTEM \"file://%1/evil.dtd\" [\n"
                                 "  <!ENTITY file SYSTEM \"file://%1/secret.txt\">\n"
                                 "  <!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n"
                                 "]>\n"
                                 "<r><x>[&file;]</x><y>[&b;]</y></r>")
                                 .arg(dir)
                                 .toUtf8();
    const auto doc = soap::parseUntrusted(reply);
    ASSERT_TRUE(doc); // well-formed: it is read, with its entities left alone
    QStringList texts;
    for (xmlNode *c = xmlDocGetRootElement(doc.get())->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            texts.append(soap::elementText(c).value_or(QString()));
    // The brackets prove that the surrounding text was read and that nothing was put in the place
    // of the reference between them.
    EXPECT_EQ(texts, (QStringList{"[]", "[]"}));

    // Nested entities (a "billion laughs") are refused or left alone, never expanded.
    const QByteArray laughs = QByteArrayLiteral(
        "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
        "<r>[&d;]</r>");
    // Expanded, d would be 10,000 characters, ten times more at each level from a. Refusing the
    // document is accepted too, so the text is checked only if there is a document.
    if (const auto laughing = soap::parseUntrusted(laughs)) {
        EXPECT_EQ(soap::elementText(xmlDocGetRootElement(laughing.get())).value_or(QString()), QStringLiteral("[]"));
    }

    // The external DTD is never loaded, so its entity stays undefined.
    const QByteArray usesDtd =
        QStringLiteral("<!DOCTYPE r SYSTEM \"file://%1/evil.dtd\"><r><z>[&fromDtd;]</z></r>").arg(dir).toUtf8();
    const auto withDtd = soap::parseUntrusted(usesDtd);
    if (withDtd) {
        // The first child can be taken directly because this reply has no white space between r
        // and z.
        xmlNode *z = xmlDocGetRootElement(withDtd.get())->children;
        EXPECT_EQ(soap::elementText(z).value_or(QString()), QStringLiteral("[]"));
    }

    // Oversized replies are refused before parsing.
    EXPECT_FALSE(soap::parseUntrusted(QByteArray(soap::kMaxReplyBytes + 1, ' ')));
}

} // namespace

namespace {

/// A reply whose Body holds `count` copies of one piece of markup.
QByteArray replyOf(const QByteArray &piece, int count)
{
    // The frame has a fixed size, so with many copies the ratio of nodes to bytes is practically
    // that of the piece alone.
    return "<?xml version=\"1.0\"?><e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><e:Body><r>"
           + piece.repeated(count) + "</r></e:Body></e:Envelope>";
}

} // namespace

// The parser limits tree nodes in relation to the size of the reply, because short markup can
// build a tree far larger than its text. The rows mark both sides of that limit: realistic dense
// replies must pass, and artificial ones must be refused.
TEST(PrintServiceReplies, TreesDenserThanRealRepliesAreRefused)
{
    struct Case
    {
        const char *name;
        QByteArray reply;
        bool parsed;
    };
    // A one-digit pair takes 33 bytes for an item, its key, a val and its text, whereas <a/> costs
    // a node for 4 bytes. The same <a/> passes 10,000 times and fails 200,000 times, so the limit
    // is not a bare ratio.
    const Case cases[] = {
        // The densest real shape: one-character pairs without types.
        {"one-digit pairs", replyOf("<item key=\"N\"><val>1</val></item>", 100000), true},
        {"typed pairs", replyOf("<item key=\"N\"><val xsi:type=\"xsd:string\">1</val></item>", 50000), true},
        // Small replies get an allowance whatever their shape.
        {"a few empty elements", replyOf("<a/>", 10000), true},
        // Markup that costs a tree node for every four or five bytes.
        {"empty elements", replyOf("<a/>", 200000), false},
        {"empty attributes", replyOf("<a b=\"\" c=\"\" d=\"\" e=\"\"/>", 50000), false},
        {"comments", replyOf("<!---->", 200000), false},
        // Text and CDATA nodes cost a tree node each as well.
        {"text in elements", replyOf("<a>x</a>", 100000), false},
        {"text and CDATA", replyOf("<a>" + QByteArray("x<![CDATA[]]>").repeated(100000) + "</a>", 1), false},
    };
    for (const Case &c : cases) {
        // A rough estimate for the failure message and not the rule under test. It counts closing
        // tags as well, so a one-digit pair is put at 5: four < and one =.
        const qsizetype nodes = c.reply.count('<') + c.reply.count('=');
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.reply.size()) + " bytes, about "
                     + std::to_string(nodes) + " nodes, limit " + std::to_string(soap::maxNodesFor(c.reply.size())));
        // The document pointer is reduced to whether there is one; its content does not matter
        // here.
        EXPECT_EQ(bool(soap::parseUntrusted(c.reply)), c.parsed);
    }
}
