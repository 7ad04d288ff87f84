// Reading a resource-list reply into rows of strings, next to libxml2 alone on the
// same bytes: a plain reader walk (xmlTextReader) and a plain SAX walk. The reply is
// read exactly as a query reads it: the operation's reply handler streams it, and
// the query's row readers turn the list's items into rows as they arrive.
//
// bench_soap_parse [--rows N] [--rounds R] [--iterations I]
//     warm, in one process: R rounds, the three readers in turns (the first of each
//     round changes from round to round), each the median of I reads; prints each
//     round and the median and range of the ratios ours / reader walk.
// bench_soap_parse --write FILE [--rows N | --empty-mb N | --text-mb N | --shape S --mb N]
//     leaves the reply (or a hostile one of empty elements or of <a>x</a> items, or
//     of the hostile shape S of about N MB: entities, crlf, nonascii, ascii,
//     children, declarations, alternation, attributes, nesting, nul; or a
//     legitimate reply of about N MB: legitimate) in FILE, for the memory and
//     fresh-process runs of bench/soap_parse.sh.
// bench_soap_parse --read FILE [--walk ours|reader|sax]
//     one read of FILE in a fresh process (peak memory measured from outside).

#include "Common/WebService/PrintService/PrintServiceSoap.h"
#include "Common/WebService/PrintService/ResourceRowsReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <libxml/xmlreader.h>
#include <vector>

namespace {
constexpr int kDefaultRows = 10000;
constexpr int kDefaultRounds = 7;
constexpr int kDefaultIterations = 5;
constexpr qsizetype kMegabyte = 1024 * 1024;

QByteArray makeReply(int rows)
{
    QByteArray out;
    out.reserve(qsizetype(rows) * 300);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns:ns1=\"orvanel:vktl\"><SOAP-ENV:Body><ns1:getCalibFileListResponse>"
           "<arry xsi:type=\"ns1:PropArray\">\n";
    for (int i = 0; i < rows; ++i) {
        const QByteArray n = QByteArray::number(i);
        out += "<item xsi:type=\"ns1:PropDict\">"
               "<item key=\"FileName\"><val xsi:type=\"xsd:string\">calibration-"
               + n
               + ".cal</val></item>"
                 "<item key=\"Comment\"><val xsi:type=\"xsd:string\">Coated stock, press "
               + n
               + "</val></item>"
                 "<item key=\"UpdatedDateTime\"><val xsi:type=\"xsd:string\">2026-12-17 05:00:"
               + n.right(2) + "</val></item></item>\n";
    }
    out += "</arry><status>OK</status></ns1:getCalibFileListResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>\n";
    return out;
}

/// A hostile reply of `megabytes` MB made of one piece of markup, inside the response.
QByteArray makeHostileReply(int megabytes, const QByteArray &piece)
{
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                            "<SOAP-ENV:Body><getCalibFileListResponse><arry>";
    const QByteArray tail = "</arry></getCalibFileListResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>\n";
    const qsizetype count = (qsizetype(megabytes) * kMegabyte - head.size() - tail.size()) / piece.size();
    return head + piece.repeated(count) + tail;
}

/// A calibration reply whose list holds `inner`, with `envelope` declarations more.
QByteArray calibReply(const QByteArray &inner, const QByteArray &envelope = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns:ns1=\"orvanel:vktl\""
           + envelope + "><SOAP-ENV:Body><ns1:getCalibFileListResponse><arry xsi:type=\"ns1:PropArray\">" + inner
           + "</arry><status>OK</status></ns1:getCalibFileListResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>\n";
}

/// `piece` repeated to about `bytes`, between `open` and `close`.
QByteArray filled(qsizetype bytes, const QByteArray &open, const QByteArray &piece, const QByteArray &close)
{
    return open + piece.repeated(std::max<qsizetype>(1, (bytes - open.size() - close.size()) / piece.size())) + close;
}

/// The hostile shapes of the reply-reading table (docs/performance.md), about
/// `bytes` long each; empty for an unknown name.
QByteArray makeShape(const QString &shape, qsizetype bytes)
{
    const QByteArray value = "<item xsi:type=\"ns1:PropDict\"><item key=\"Comment\"><val>";
    const QByteArray valueEnd = "</val></item></item>";
    const QByteArray item = "<item xsi:type=\"ns1:PropDict\"><item key=\"Comment\"><val>c</val></item>";
    QByteArray declarations;
    for (int i = 0; i < 52; ++i)
        declarations += " xmlns:p" + QByteArray::number(i) + "=\"urn:n" + QByteArray::number(i) + "\"";
    QByteArray attributes;
    for (int i = 0; i < 1000; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"\"";
    if (shape == QLatin1String("legitimate"))
        return makeReply(int(bytes / 290) + 1);
    if (shape == QLatin1String("entities"))
        return calibReply(filled(bytes, value, "&amp;", valueEnd));
    if (shape == QLatin1String("crlf"))
        return calibReply(filled(bytes, value, "x\r\n", valueEnd));
    if (shape == QLatin1String("nonascii"))
        return calibReply(filled(bytes, value, "\xc3\xa9", valueEnd));
    if (shape == QLatin1String("ascii"))
        return calibReply(filled(bytes, value, "x", valueEnd));
    if (shape == QLatin1String("children"))
        return calibReply(filled(bytes, item, "<a>x</a>", "</item>"));
    if (shape == QLatin1String("declarations"))
        return calibReply(filled(bytes, item, "<a" + declarations + "/>", "</item>"));
    if (shape == QLatin1String("attributes"))
        return calibReply(filled(bytes, item, "<a" + attributes + "/>", "</item>"));
    if (shape == QLatin1String("alternation")) {
        QByteArray envelope;
        for (int i = 0; i < 2000; ++i)
            envelope += " xmlns:q" + QByteArray::number(i) + "=\"urn:q" + QByteArray::number(i) + "\"";
        return calibReply(filled(bytes, {},
                                 "<item xmlns:z=\"orvanel:vktl\" xsi:type=\"z:PropDict\"><item key=\"Comment\">"
                                 "<val>c</val></item></item><item xsi:type=\"ns1:PropDict\"><item "
                                 "key=\"Comment\"><val>c</val></item></item>",
                                 {}),
                          envelope);
    }
    if (shape == QLatin1String("nesting"))
        return calibReply(item + QByteArray("<item xsi:type=\"ns1:PropArray\">").repeated(10000) + "x"
                          + QByteArray("</item>").repeated(10000) + "</item>");
    if (shape == QLatin1String("nul"))
        return makeReply(int(bytes / 290) + 1) + '\0';
    return {};
}

/// The query's read: the operation's reply handler with the query's row readers.
qsizetype readAsQuery(const QByteArray &reply)
{
    const QStringList keys{QStringLiteral("FileName"), QStringLiteral("Comment"), QStringLiteral("UpdatedDateTime")};
    printservice::ResourceRowsSink sink({{"arry", [keys] {
                                              return [keys](ResourceRows &rows, const PrintService_Value &item) {
                                                  printservice::appendEntryRow(rows, item, keys);
                                              };
                                          }}});
    PrintServiceSoap binding;
    binding.setItemSink(&sink);
    PrintServiceSoap_getCalibFileList operation(&binding, &binding, std::make_shared<PrintService_getCalibFileList>());
    operation.connectionDidReceiveData(reply);
    operation.readReply();
    ResourceRows rows;
    for (const auto &part : operation.response()->bodyParts.value_or(QList<std::shared_ptr<soap::SoapObject>>{}))
        if (const auto r = std::dynamic_pointer_cast<PrintService_getCalibFileListResponse>(part))
            if (r->status() == PrintService_ResultOK)
                sink.moveRowsOf(r.get(), rows);
    return rows.size();
}

constexpr int kWalkOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

/// libxml2's reader over the bytes, every node visited with its name and value.
qsizetype readerWalk(const QByteArray &reply)
{
    xmlTextReaderPtr reader = xmlReaderForMemory(reply.constData(), int(reply.size()), nullptr, nullptr, kWalkOptions);
    qsizetype touched = 0;
    while (xmlTextReaderRead(reader) == 1) {
        const xmlChar *name = xmlTextReaderConstLocalName(reader);
        const xmlChar *value = xmlTextReaderConstValue(reader);
        touched += (name ? 1 : 0) + (value ? 1 : 0);
    }
    xmlFreeTextReader(reader);
    return touched;
}

void countStart(void *n, const xmlChar *, const xmlChar *, const xmlChar *, int, const xmlChar **, int, int,
                const xmlChar **)
{
    ++*static_cast<qsizetype *>(n);
}
void countCharacters(void *n, const xmlChar *, int)
{
    ++*static_cast<qsizetype *>(n);
}

/// libxml2's SAX interface over the bytes, elements and text counted.
qsizetype saxWalk(const QByteArray &reply)
{
    qsizetype events = 0;
    soap::parseStreaming(reply, kWalkOptions, soap::SaxHandlers{.startElement = countStart, .text = countCharacters},
                         &events);
    return events;
}

using Reader = std::function<qsizetype(const QByteArray &)>;

double medianMs(const Reader &read, const QByteArray &reply, int iterations)
{
    std::vector<double> ms;
    for (int i = 0; i < iterations; ++i) {
        QElapsedTimer t;
        t.start();
        read(reply);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

QString summary(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return QStringLiteral("median %1 range %2-%3")
        .arg(v[v.size() / 2], 0, 'f', 2)
        .arg(v.front(), 0, 'f', 2)
        .arg(v.back(), 0, 'f', 2);
}

QString argument(const QStringList &args, const char *name)
{
    const qsizetype i = args.indexOf(QLatin1String(name));
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : QString();
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rowCount = std::max(1, argument(args, "--rows").toInt() ?: kDefaultRows);
    const int rounds = std::max(1, argument(args, "--rounds").toInt() ?: kDefaultRounds);
    const int iterations = std::max(1, argument(args, "--iterations").toInt() ?: kDefaultIterations);
    soap::ensureParserReady();

    if (const QString path = argument(args, "--read"); !path.isEmpty()) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            return 1;
        }
        const QByteArray bytes = f.readAll();
        const QString walk = argument(args, "--walk");
        const Reader read = walk == QLatin1String("reader") ? Reader(readerWalk)
                            : walk == QLatin1String("sax")  ? Reader(saxWalk)
                                                            : Reader(readAsQuery);
        QElapsedTimer t;
        t.start();
        const qsizetype n = read(bytes);
        std::printf("bytes %lld result %lld ms %.2f\n", static_cast<long long>(bytes.size()), static_cast<long long>(n),
                    double(t.nsecsElapsed()) / 1e6);
        return 0;
    }

    if (const QString path = argument(args, "--write"); !path.isEmpty()) {
        const int emptyMb = argument(args, "--empty-mb").toInt();
        const int textMb = argument(args, "--text-mb").toInt();
        const QString shape = argument(args, "--shape");
        const QByteArray reply = emptyMb            ? makeHostileReply(emptyMb, "<a/>")
                                 : textMb           ? makeHostileReply(textMb, "<a>x</a>")
                                 : !shape.isEmpty() ? makeShape(shape, argument(args, "--mb").toInt() * kMegabyte)
                                                    : makeReply(rowCount);
        if (reply.isEmpty()) {
            std::fprintf(stderr, "no shape %s\n", qPrintable(shape));
            return 1;
        }
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(reply) != reply.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        return 0;
    }

    const QByteArray reply = makeReply(rowCount);
    if (readAsQuery(reply) != rowCount) { // warm-up and a check that it reads what it should
        std::fprintf(stderr, "the reply did not give %d rows\n", rowCount);
        return 1;
    }
    readerWalk(reply);
    saxWalk(reply);
    const Reader readers[] = {readAsQuery, readerWalk, saxWalk};
    std::vector<double> toReader, toSax;
    std::printf("rows %d bytes %lld, %d rounds of the median of %d reads each\n", rowCount,
                static_cast<long long>(reply.size()), rounds, iterations);
    for (int r = 0; r < rounds; ++r) {
        double ms[3];
        for (int k = 0; k < 3; ++k) {
            const int which = (r + k) % 3; // each reader goes first in turn
            ms[which] = medianMs(readers[which], reply, iterations);
        }
        toReader.push_back(ms[0] / ms[1]);
        toSax.push_back(ms[0] / ms[2]);
        std::printf("round %d: ours %.2f ms, reader walk %.2f ms, SAX walk %.2f ms\n", r + 1, ms[0], ms[1], ms[2]);
    }
    std::printf("ours / reader walk: %s\n", qPrintable(summary(toReader)));
    std::printf("ours / SAX walk: %s\n", qPrintable(summary(toSax)));
    return 0;
}
