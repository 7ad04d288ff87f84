// Replies read as a stream: what is refused, what a reader holds while it reads,
// and how the items of list fields reach a query's rows.

#include "Common/WebService/PrintService/ReplyStream_p.h"
#include "Common/WebService/PrintService/ResourceRowsReader.h"
#include "PeakMemory.h"
#include "platform/SystemLog.h"

#include <gtest/gtest.h>
#include <chrono>
#include <cstdio>

using namespace printservice;
using namespace printservice::detail;

namespace {

// Handed to the row builders as the key list. An entry lacking one of these keys gives a shorter
// row, not a padded one: pairs for FileName and Comment alone give two columns.
const QStringList kCalibKeys{QStringLiteral("FileName"), QStringLiteral("Comment"), QStringLiteral("UpdatedDateTime")};

/// A getCalibFileList reply whose response element holds `inner`.
QByteArray calibReply(const QByteArray &inner)
{
    // `inner` goes in unescaped, so a caller may close and reopen elements or pass broken XML. The
    // prefixes n, xsi and xsd are bound on the envelope and are in scope for each item unless an
    // element redeclares them. Two tests edit the result by searching for "</e:Body>" and
    // "<e:Envelope ", so those spellings must stay.
    return "<?xml version=\"1.0\"?>\n<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns:n=\"orvanel:vktl\"><e:Body><n:getCalibFileListResponse>"
           + inner + "</n:getCalibFileListResponse></e:Body></e:Envelope>";
}

/// `count` calibration entries of three typed pairs, one per line.
QByteArray entries(int count)
{
    // Numbering starts at 0, so entries(2) holds f0.cal and f1.cal. Only the FileName value
    // carries an xsi:type; the other two values are bare, which puts both forms through the
    // reader. An entry with a one-digit number is 190 bytes long, newline included.
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        out += "<item xsi:type=\"n:PropDict\"><item key=\"FileName\"><val xsi:type=\"xsd:string\">f" + n
               + ".cal</val></item><item key=\"Comment\"><val>c" + n
               + "</val></item><item key=\"UpdatedDateTime\"><val>d</val></item></item>\n";
    }
    return out;
}

// Wraps the reader for one operation. The element name must match the one calibReply writes, and
// the factory supplies the record to fill. With a null sink the list items stay in that record;
// with a sink they go there and the record's list ends up empty.
ReplyRead readCalib(const QByteArray &reply, PrintServiceItemSink *sink = nullptr)
{
    return readReplyStream(
        reply, "getCalibFileListResponse", [] { return std::make_shared<PrintService_getCalibFileListResponse>(); },
        sink);
}

} // namespace

// Reads without a sink, so whatever is accepted has to fit in the record itself.
TEST(ReplyStream, HostileRepliesAreRefusedAndRealOnesRead)
{
    struct Case
    {
        const char *name;
        QByteArray reply;
        bool accepted;
    };
    // The limit on held bytes is worked out from the reply's size, so short elements that cost
    // much per byte fail first: 200,000 `<a>x</a>` are refused while 100,000 longer key and value
    // items directly in the response pass. The same number of pairs inside one list entry is
    // refused. The malformed case loses its last three characters, which leaves the closing
    // envelope tag unfinished.
    const Case cases[] = {
        {"many entries", calibReply("<arry>" + entries(20000) + "</arry><status>OK</status>"), true},
        {"one-digit pairs", calibReply(QByteArray("<item key=\"N\"><val>1</val></item>").repeated(100000)), true},
        // Text costs a node as much as an element does.
        {"text in elements", calibReply(QByteArray("<a>x</a>").repeated(200000)), false},
        {"text and CDATA", calibReply("<a>" + QByteArray("x<![CDATA[]]>").repeated(200000) + "</a>"), false},
        {"empty elements", calibReply(QByteArray("<a/>").repeated(200000)), false},
        // One entry of a hundred thousand pairs would be held whole.
        {"one vast entry",
         calibReply("<arry><item xsi:type=\"n:PropDict\">"
                    + QByteArray("<item key=\"Comment\"><val>some comment</val></item>").repeated(100000)
                    + "</item></arry>"),
         false},
        // SOAP allows no document type declaration, so no entity can be declared.
        {"a document type", "<!DOCTYPE e [<!ENTITY x \"y\">]>" + calibReply("<status>OK</status>"), false},
        {"not well formed", calibReply("<status>OK</status>").chopped(3), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.reply.size()) + " bytes");
        const ReplyRead read = readCalib(c.reply);
        EXPECT_EQ(read.accepted, c.accepted);
        // A refused reply must hand out no body parts at all, not the ones read before the
        // refusal.
        EXPECT_EQ(bool(read.bodyParts), c.accepted);
        // Checked for refused replies too: the reader has to stop before it passes the limit, not
        // notice afterwards that it did.
        EXPECT_LE(read.mostHeldBytes, maxHeldBytesFor(c.reply.size()));
    }
}

TEST(ReplyStream, ListItemsReachTheSinkOneAtATime)
{
    // The sink maps a field's name to a maker of row functions: the outer lambda takes nothing and
    // returns the function that appends the row of one item. Items of fields not named here would
    // not go through it.
    ResourceRowsSink sink({{"arry", [] {
                                return [](ResourceRows &rows, const PrintService_Value &item) {
                                    appendEntryRow(rows, item, kCalibKeys);
                                };
                            }}});
    // 5,000 entries of up to 196 bytes make nearly a megabyte of XML, so the limit of about 65 KB
    // asserted below can't be met by a reader that lets entries pile up. The status follows the
    // list to show that reading goes on after the items are handed over.
    const QByteArray reply = calibReply("<arry xsi:type=\"n:PropArray\">" + entries(5000)
                                        + "</arry><status>OK</status>");
    const ReplyRead read = readCalib(reply, &sink);
    ASSERT_TRUE(read.accepted);
    ASSERT_TRUE(read.bodyParts);
    ASSERT_EQ(read.bodyParts->size(), 1);
    // The cast confirms that the body part is the record made by readCalib's factory, and the
    // assertion after it guards the dereferences that follow.
    const auto response = std::dynamic_pointer_cast<PrintService_getCalibFileListResponse>(read.bodyParts->first());
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status(), PrintService_ResultOK);
    ASSERT_TRUE(response->arry()); // the field is there, its items went to the sink
    EXPECT_TRUE(response->arry()->item().isEmpty());
    // One entry (a dictionary, three pairs, their values and types) at a time: the
    // first block of the gathered tree is all it takes.
    EXPECT_LE(read.mostHeldBytes, 64 * 1024 + 1024);
    ResourceRows rows;
    // Rows are fetched from the sink by the record they belong to, so the record pointer must be
    // the one this read returned.
    sink.moveRowsOf(response.get(), rows);
    ASSERT_EQ(rows.size(), 5000);
    EXPECT_EQ(rows.last(), (QStringList{"f4999.cal", "c4999", "d"}));

    // Without a sink the record keeps its items, read by the same rules.
    const ReplyRead kept = readCalib(reply);
    ASSERT_TRUE(kept.bodyParts);
    const auto record = std::dynamic_pointer_cast<PrintService_getCalibFileListResponse>(kept.bodyParts->first());
    ASSERT_TRUE(record && record->arry());
    ResourceRows fromRecord;
    // Builds the rows from the record's own list with the same keys. Equality with the sink's rows
    // ties the two paths together: a change to how one of them reads an entry must be made in the
    // other.
    appendEntryRows(fromRecord, record->arry(), kCalibKeys);
    EXPECT_EQ(fromRecord, rows);
}

// The last occurrence wins, for a field as well as for a whole Body, and rows already delivered
// for the earlier one have to disappear with it.
TEST(ReplyStream, ALaterFieldOrBodyReplacesAnEarlierOne)
{
    struct Case
    {
        const char *name;
        QByteArray reply;
        QStringList firstColumn;
    };
    const QByteArray one = entries(1);
    // Renaming the first file makes the two lists tell apart: keeping the first would give f0.cal,
    // merging them would give three rows, and only replacement gives second.cal and f1.cal.
    const QByteArray second = QByteArray(entries(2)).replace("f0.cal", "second.cal");
    // An empty list means the read succeeds but yields no rows. That is so when a later arry of
    // another type displaces the list, and when the list's own type uses the undeclared prefix q.
    // The second Body is spliced in by text replacement, right after the first one closes.
    const Case cases[] = {
        {"status after the list", calibReply("<arry>" + one + "</arry><status>OK</status>"), {"f0.cal"}},
        {"two lists: the second",
         calibReply("<arry>" + one + "</arry><arry>" + second + "</arry>"),
         {"second.cal", "f1.cal"}},
        {"a list, then the field typed otherwise",
         calibReply("<arry>" + one + "</arry><arry xsi:type=\"n:PropDict\"/>"),
         {}},
        {"a list typed with an unbound prefix", calibReply("<arry xsi:type=\"q:PropArray\">" + one + "</arry>"), {}},
        {"a second Body",
         calibReply("<arry>" + one + "</arry>")
             .replace("</e:Body>", "</e:Body><e:Body><n:getCalibFileListResponse><arry>" + second
                                       + "</arry></n:getCalibFileListResponse></e:Body>"),
         {"second.cal", "f1.cal"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResourceRowsSink sink({{"arry", [] {
                                    return [](ResourceRows &rows, const PrintService_Value &item) {
                                        appendEntryRow(rows, item, kCalibKeys);
                                    };
                                }}});
        const ReplyRead read = readCalib(c.reply, &sink);
        ASSERT_TRUE(read.bodyParts);
        // Holds for the reply with two Body elements as well: the parts of the first are dropped,
        // not added to.
        ASSERT_EQ(read.bodyParts->size(), 1);
        ResourceRows rows;
        // The downcast relies on readCalib's factory, which makes a response record, and on the
        // size check above, which makes first() valid.
        sink.moveRowsOf(static_cast<const PrintService_ResponseRecord *>(read.bodyParts->first().get()), rows);
        QStringList firstColumn;
        // value(0) gives an empty string for a row without columns, where indexing would be out of
        // range.
        for (const QStringList &row : rows)
            firstColumn.append(row.value(0));
        EXPECT_EQ(firstColumn, c.firstColumn);
    }
}

// An item's xsi:type is a prefixed name, so its meaning depends on the declarations in force at
// that item. Since items are handed over one at a time, the right scope has to be kept for each
// and dropped after it.
TEST(ReplyStream, ItemTypesResolveInTheScopeEachItemHad)
{
    struct Case
    {
        const char *name;
        QByteArray items;
        ResourceRows rows;
    };
    // There is no UpdatedDateTime pair, so the expected rows have two columns.
    const QByteArray pairs = "<item key=\"FileName\"><val>f</val></item><item key=\"Comment\"><val>c</val></item>";
    const auto entry = [&pairs](const QByteArray &attributes) {
        return "<item " + attributes + ">" + pairs + "</item>";
    };
    // The second case closes the arry that the loop opens and starts another with its own prefix;
    // the loop's closing tag then ends that one. Where n is rebound for the first of two items,
    // that item is no PropDict and gives no row, so one row is expected, not two. An item without
    // a type gives no row either, hence the empty result for the prefix of an earlier item.
    const Case cases[] = {
        {"the envelope's prefix", entry("xsi:type=\"n:PropDict\""), {{"f", "c"}}},
        {"a prefix of the list element",
         "</arry><arry xmlns:m=\"orvanel:vktl\">" + entry("xsi:type=\"m:PropDict\""),
         {{"f", "c"}}},
        {"a prefix of the item itself", entry("xmlns:m=\"orvanel:vktl\" xsi:type=\"m:PropDict\""), {{"f", "c"}}},
        // A declaration of one item ends with it: the next item's type is the envelope's again.
        {"a prefix redeclared for one item",
         entry("xmlns:n=\"urn:other\" xsi:type=\"n:PropDict\"") + entry("xsi:type=\"n:PropDict\""),
         {{"f", "c"}}},
        {"a prefix of an earlier item", entry("xmlns:m=\"orvanel:vktl\"") + entry("xsi:type=\"m:PropDict\""), {}},
        {"a default namespace on the item", entry("xmlns=\"urn:other\" xsi:type=\"n:PropDict\""), {{"f", "c"}}},
        // An unbound prefix stays part of the attribute's name, which is then no key.
        {"a key with an unbound prefix",
         "<item xsi:type=\"n:PropDict\"><item q:key=\"FileName\"><val>f</val></item>"
         "<item key=\"Comment\"><val>c</val></item></item>",
         {{"c"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResourceRowsSink sink({{"arry", [] {
                                    return [](ResourceRows &rows, const PrintService_Value &item) {
                                        appendEntryRow(rows, item, kCalibKeys);
                                    };
                                }}});
        const ReplyRead read = readCalib(calibReply("<arry>" + c.items + "</arry>"), &sink);
        // A type that can't be resolved costs the item its row but doesn't get the reply refused.
        ASSERT_TRUE(read.accepted);
        ASSERT_TRUE(read.bodyParts);
        ASSERT_EQ(read.bodyParts->size(), 1);
        ResourceRows rows;
        sink.moveRowsOf(static_cast<const PrintService_ResponseRecord *>(read.bodyParts->first().get()), rows);
        EXPECT_EQ(rows, c.rows);
    }
}

TEST(ReplyStream, EverNewAttributeValuesReadAsRepeatedOnesDo)
{
    // Keys read again share their string, a bounded number of them: past that bound,
    // and for long keys, each is read anew. Every key reads the same either way.
    constexpr int kPairs = 1000;
    const QByteArray longKey(100, 'k');
    QByteArray pairs;
    QStringList keys;
    for (int i = 0; i < kPairs; ++i) {
        // i % 3 picks the form and i % 500 the number. The same number 500 pairs later takes
        // another form, as 0 gives FileName0 and 500 gives key0, so a key would come back only
        // after 1,500 pairs and the 1,000 here all differ.
        const QByteArray key = (i % 3 == 0   ? QByteArray("FileName")
                                : i % 3 == 1 ? longKey
                                             : "key")
                               + QByteArray::number(i % 500);
        pairs += "<item key=\"" + key + "\"><val>" + QByteArray::number(i) + "</val></item>";
        keys.append(QString::fromLatin1(key));
    }
    // Read without a sink, because the test needs the pairs themselves and not the rows made from
    // them.
    const ReplyRead read = readCalib(calibReply("<arry><item xsi:type=\"n:PropDict\">" + pairs + "</item></arry>"));
    ASSERT_TRUE(read.bodyParts && read.bodyParts->size() == 1);
    const auto record = std::dynamic_pointer_cast<PrintService_getCalibFileListResponse>(read.bodyParts->first());
    ASSERT_TRUE(record && record->arry() && record->arry()->item().size() == 1);
    const auto dict = asDict(record->arry()->item().first());
    ASSERT_TRUE(dict);
    ASSERT_EQ(dict->item().size(), kPairs);
    for (int i = 0; i < kPairs; ++i) {
        const auto pair = asPair(dict->item()[i]);
        ASSERT_TRUE(pair && pair->key() && pair->val());
        EXPECT_EQ(*pair->key(), keys[i]);
        // Each value is the pair's own index, so this also proves that pairs keep their order and
        // that no value slips to a neighbouring key.
        EXPECT_EQ(*asString(*pair->val()), QString::number(i));
    }
}

namespace {

/// A calibration list of one entry whose one pair holds `value` as its val's content.
QByteArray oneValue(const QByteArray &value)
{
    // `value` is inserted as raw XML, which lets callers pass entity references or line ends; it
    // must be well formed by itself. The only pair is a Comment, so an accepted reply gives one
    // row with one column.
    return calibReply("<arry><item xsi:type=\"n:PropDict\"><item key=\"Comment\"><val>" + value
                      + "</val></item></item></arry><status>OK</status>");
}

/// A calibration list of one entry holding `children` beside a pair.
QByteArray oneItemHolding(const QByteArray &children)
{
    // `children` lie inside the entry, after its pair, so they are held until the whole entry has
    // been read. Where such a reply is accepted its row is still just "c": the extra children add
    // no column.
    return calibReply("<arry><item xsi:type=\"n:PropDict\"><item key=\"Comment\"><val>c</val></item>" + children
                      + "</item></arry><status>OK</status>");
}

/// A legitimate reply of at least `bytes` bytes: calibration entries.
QByteArray legitimateOfSize(qsizetype bytes)
{
    // Rounds up by one entry. For 1,000 bytes, 1,000 / 190 is 5, so 6 entries are written, at
    // least 1,140 bytes. Entries with longer numbers only add to that.
    const qsizetype perEntry = entries(1).size();
    return calibReply("<arry>" + entries(int(bytes / perEntry) + 1) + "</arry><status>OK</status>");
}

/// The rows a reader gives a query for the reply, as the calibration query takes them.
struct Measured
{
    ReplyRead read;
    ResourceRows rows;
    qint64 peakBytes = 0;
    double seconds = 0;
};

// The sink is created and destroyed inside the measured call, so its memory counts towards the
// peak, while the reply is built beforehand and the results outlive the call.
Measured measure(const QByteArray &reply)
{
    Measured m;
    const auto startedAt = std::chrono::steady_clock::now();
    m.peakBytes = testenv::peakBytesDuring([&] {
        ResourceRowsSink sink({{"arry", [] {
                                    return [](ResourceRows &rows, const PrintService_Value &item) {
                                        appendEntryRow(rows, item, kCalibKeys);
                                    };
                                }}});
        m.read = readCalib(reply, &sink);
        // A refused reply has no body parts, which leaves `rows` empty.
        if (m.read.bodyParts)
            for (const auto &part : *m.read.bodyParts)
                sink.moveRowsOf(static_cast<const PrintService_ResponseRecord *>(part.get()), m.rows);
    });
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - startedAt).count();
    return m;
}

} // namespace

TEST(ReplyStream, HostileShapesStayWithinMemoryAndTimeOfALegitimateReply)
{
    // Each hostile reply beside a legitimate one of the same size, read in the same
    // run: held memory within a fixed multiple of the reply's bytes, time within a
    // multiple of the legitimate read's (a quadratic path costs hundreds of times it).
    constexpr qint64 kPeakPerReplyByte = 6;
    constexpr qint64 kPeakSlackBytes = 12 * 1024 * 1024; // the held allowance, blocks, rows
    // A reference read of 0.05 s allows 6 * 0.05 + 0.1 = 0.4 s. The fixed part keeps timer noise
    // from deciding the result for short replies, whose reads take next to no time.
    constexpr double kTimeRatio = 6.0;
    constexpr double kTimeSlackSeconds = 0.1;
    constexpr int kRun = 60'000;
    struct Case
    {
        const char *name;
        QByteArray reply;
        ReplyBound bound; // None: read, with `rows`
        ResourceRows rows;
    };
    // 10,000 levels are far past the nesting limit of 256. The case that stays within it uses 240
    // levels, which with the envelope, body, response, list and entry around them makes 245.
    const QByteArray nested = QByteArray("<item xsi:type=\"n:PropArray\">").repeated(10'000) + "x"
                              + QByteArray("</item>").repeated(10'000);
    // Each element carries 52 declarations that end with it, so 1,000 of them open and close
    // 52,000 bindings without ever having more than one element's set in scope.
    QByteArray declarations;
    for (int i = 0; i < 52; ++i)
        declarations += " xmlns:p" + QByteArray::number(i) + "=\"urn:n" + QByteArray::number(i) + "\"";
    // These 2,000 bindings stay in scope for the whole reply. A reader that walked or copied them
    // for each of the 20,000 items would take 40 million steps, which the time limit is there to
    // catch.
    QByteArray envelopeDeclarations;
    for (int i = 0; i < 2000; ++i)
        envelopeDeclarations += " xmlns:q" + QByteArray::number(i) + "=\"urn:q" + QByteArray::number(i) + "\"";
    // Even items bind their own prefix z and odd ones use the envelope's n, so the scope changes
    // at every step and nothing worked out for one item can simply be kept for the next. All
    // 20,000 still give a row.
    QByteArray alternating;
    for (int i = 0; i < 20'000; ++i)
        alternating += i % 2 ? "<item xsi:type=\"n:PropDict\"><item key=\"Comment\"><val>c</val></item></item>"
                             : "<item xmlns:z=\"orvanel:vktl\" xsi:type=\"z:PropDict\"><item "
                               "key=\"Comment\"><val>c</val></item></item>";
    // The names are numbered because XML forbids repeating an attribute on one element. A hundred
    // such elements are refused for held bytes: their attributes count, not just the elements.
    QByteArray attributes;
    for (int i = 0; i < 1000; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"\"";
    const QByteArray legitimate = oneValue("c");
    // Expected rows hold the text as XML defines it after parsing: references are expanded, CR LF
    // becomes a single LF, and two UTF-8 bytes become one character. A case with a bound other
    // than None expects that very bound, not just any refusal.
    const Case cases[] = {
        {"entity references", oneValue(QByteArray("&amp;").repeated(kRun)), ReplyBound::None, {{QString(kRun, u'&')}}},
        {"character references",
         oneValue(QByteArray("&#x41;&#233;").repeated(kRun / 2)),
         ReplyBound::None,
         {{QStringLiteral("A\u00e9").repeated(kRun / 2)}}},
        {"CR LF lines",
         oneValue(QByteArray("x\r\n").repeated(kRun * 2)),
         ReplyBound::None,
         {{QStringLiteral("x\n").repeated(kRun * 2)}}},
        {"non-ASCII text",
         oneValue(QByteArray("\xc3\xa9").repeated(kRun * 3)),
         ReplyBound::None,
         {{QString(kRun * 3, u'\u00e9')}}},
        {"ASCII text", oneValue(QByteArray(kRun * 6, 'x')), ReplyBound::None, {{QString(kRun * 6, u'x')}}},
        {"a text longer than a text may be", oneValue(QByteArray(kMaxTextBytes + 1, 'x')), ReplyBound::TextLength, {}},
        {"many children of one item", oneItemHolding(QByteArray("<a>x</a>").repeated(kRun)), ReplyBound::HeldBytes, {}},
        {"many children with text",
         oneItemHolding(QByteArray("<a>xxxxxxxxxxxxxxxx</a>").repeated(kRun / 2)),
         ReplyBound::HeldBytes,
         {}},
        {"namespace declarations",
         oneItemHolding(("<a" + declarations + "/>").repeated(1000)),
         ReplyBound::None,
         {{"c"}}},
        {"namespace declarations outside the items",
         calibReply(("<x" + declarations + "/>").repeated(1000) + "<status>OK</status>"),
         ReplyBound::None,
         {}},
        {"namespace alternation",
         calibReply("<arry>" + alternating + "</arry><status>OK</status>")
             .replace("<e:Envelope ", "<e:Envelope" + envelopeDeclarations + " "),
         ReplyBound::None, ResourceRows(20'000, {QStringLiteral("c")})},
        {"many attributes", oneItemHolding(("<a" + attributes + "/>").repeated(100)), ReplyBound::HeldBytes, {}},
        {"deep nesting", oneItemHolding(nested), ReplyBound::Nesting, {}},
        {"nesting within the bound",
         oneItemHolding(QByteArray("<item xsi:type=\"n:PropArray\">").repeated(240) + "x"
                        + QByteArray("</item>").repeated(240)),
         ReplyBound::None,
         {{"c"}}},
        {"a trailing NUL", legitimate + '\0', ReplyBound::None, {{"c"}}},
        {"trailing NULs", legitimate + QByteArray(3, '\0'), ReplyBound::None, {{"c"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.reply.size()) + " bytes");
        const QByteArray reference = legitimateOfSize(c.reply.size());
        // Must exist before the reads, since the refusal line is logged while the reply is read.
        platform::log::Capture capture;
        // The reference first and last, so that neither read runs alone on a warm heap
        // (a long reference once: it takes seconds under the sanitizers).
        constexpr qsizetype kLongReply = 2 * 1024 * 1024;
        const Measured before = measure(reference);
        const Measured hostile = measure(c.reply);
        // For a long reply `after` is merely a copy of `before`, so the minimum and maximum below
        // then rest on one reading.
        const Measured after = c.reply.size() < kLongReply ? measure(reference) : before;
        const bool read = c.bound == ReplyBound::None;
        EXPECT_EQ(hostile.read.accepted, read);
        EXPECT_EQ(hostile.read.bound, c.bound);
        if (read) {
            EXPECT_EQ(hostile.rows, c.rows);
        } else {
            EXPECT_TRUE(hostile.rows.isEmpty());
            // The line names the response element and describes the bound for this reply's size,
            // so a refusal can be told apart from a reply that merely had no entries.
            EXPECT_TRUE(
                capture.containsPart(QStringLiteral("### PrintService reply refused (getCalibFileListResponse): ")
                                     + describeBound(c.bound, c.reply.size())))
                << capture.lines().join(u'\n').toStdString();
        }
        ASSERT_TRUE(before.read.accepted && after.read.accepted);
        // The legitimate peak is only reported; the memory limit depends on the reply's size
        // alone. For time the faster of the two reference reads is taken, which gives the stricter
        // limit.
        const qint64 legitimatePeak = std::max(before.peakBytes, after.peakBytes);
        const double legitimateSeconds = std::min(before.seconds, after.seconds);
        EXPECT_LE(hostile.peakBytes, kPeakPerReplyByte * c.reply.size() + kPeakSlackBytes)
            << "legitimate: " << legitimatePeak;
        EXPECT_LE(hostile.seconds, kTimeRatio * legitimateSeconds + kTimeSlackSeconds)
            << "legitimate: " << legitimateSeconds;
        std::printf("%-45s %9lld bytes: peak %6.2f MB (legitimate %6.2f MB), %.3f s (legitimate %.3f s)\n", c.name,
                    static_cast<long long>(c.reply.size()), hostile.peakBytes / 1e6, legitimatePeak / 1e6,
                    hostile.seconds, legitimateSeconds);
    }
}
