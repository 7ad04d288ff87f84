// Parsing a resource-list reply of 10,000 rows into rows of strings: the reply is
// read exactly as a query reads it (envelope, Body, typed tree) and flattened.
//
// bench_soap_parse [--write FILE] [--iterations N] [--rows N] [--empty-mb N] [--read FILE]
// prints the median and best time per parse; --write leaves the reply in FILE so
// bench/soap_parse.sh can time xmllint on the very same bytes. --empty-mb makes the
// reply a hostile one of N MB of empty elements instead; --read parses a reply
// from FILE (its peak memory is measured from outside, next to xmllint's).

#include "Common/WebService/PrintService/PrintServiceSoap.h"
#include "Common/WebService/PrintService/ResourceRowsReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr int kDefaultRows = 10000;
constexpr int kDefaultIterations = 20;

QByteArray makeReply(int rows)
{
    QByteArray out;
    out.reserve(rows * 400);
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

QByteArray makeEmptyElementsReply(int megabytes)
{
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                            "<SOAP-ENV:Body><arry>";
    const QByteArray tail = "</arry></SOAP-ENV:Body></SOAP-ENV:Envelope>\n";
    constexpr qsizetype kMegabyte = 1024 * 1024;
    const qsizetype elements = (qsizetype(megabytes) * kMegabyte - head.size() - tail.size()) / 4;
    return head + QByteArray("<a/>").repeated(elements) + tail;
}

qsizetype parseToRows(const QByteArray &reply)
{
    PrintServiceSoap binding;
    PrintServiceSoap_getCalibFileList operation(&binding, &binding, std::make_shared<PrintService_getCalibFileList>());
    operation.connectionDidReceiveData(reply);
    operation.readReply();
    ResourceRows rows;
    const auto &parts = operation.response()->bodyParts;
    for (const auto &part : parts.value_or(QList<std::shared_ptr<soap::SoapObject>>{}))
        if (const auto r = std::dynamic_pointer_cast<PrintService_getCalibFileListResponse>(part))
            printservice::appendEntryRows(
                rows, r->arry(),
                {QStringLiteral("FileName"), QStringLiteral("Comment"), QStringLiteral("UpdatedDateTime")});
    return rows.size();
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString writeTo;
    int iterations = kDefaultIterations;
    int rowCount = kDefaultRows;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--write"))
            writeTo = args[i + 1];
        else if (args[i] == QLatin1String("--iterations"))
            iterations = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--rows"))
            rowCount = std::max(1, args[i + 1].toInt());
    }

    QString readFrom;
    int emptyMegabytes = 0;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--read"))
            readFrom = args[i + 1];
        else if (args[i] == QLatin1String("--empty-mb"))
            emptyMegabytes = std::max(1, args[i + 1].toInt());
    }
    if (!readFrom.isEmpty()) {
        QFile f(readFrom);
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(readFrom));
            return 1;
        }
        const QByteArray bytes = f.readAll();
        std::vector<double> ms;
        qsizetype rows = 0;
        for (int i = 0; i < iterations; ++i) {
            QElapsedTimer t;
            t.start();
            rows = parseToRows(bytes);
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        std::sort(ms.begin(), ms.end());
        std::printf("bytes %lld rows %lld\n", static_cast<long long>(bytes.size()), static_cast<long long>(rows));
        std::printf("parse_to_rows_ms median %.2f best %.2f\n", ms[ms.size() / 2], ms.front());
        return 0;
    }

    const QByteArray reply = emptyMegabytes ? makeEmptyElementsReply(emptyMegabytes) : makeReply(rowCount);
    if (emptyMegabytes) {
        QFile f(writeTo);
        if (writeTo.isEmpty() || !f.open(QIODevice::WriteOnly) || f.write(reply) != reply.size()) {
            std::fprintf(stderr, "--empty-mb needs --write FILE\n");
            return 1;
        }
        return 0;
    }
    if (!writeTo.isEmpty()) {
        QFile f(writeTo);
        if (!f.open(QIODevice::WriteOnly) || f.write(reply) != reply.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(writeTo));
            return 1;
        }
    }

    if (parseToRows(reply) != rowCount) { // warm-up and a check that it reads what it should
        std::fprintf(stderr, "the reply did not give %d rows\n", rowCount);
        return 1;
    }
    std::vector<double> ms;
    for (int i = 0; i < iterations; ++i) {
        QElapsedTimer t;
        t.start();
        parseToRows(reply);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("rows %d bytes %lld iterations %d\n", rowCount, static_cast<long long>(reply.size()), iterations);
    std::printf("parse_to_rows_ms median %.2f best %.2f\n", ms[ms.size() / 2], ms.front());
    return 0;
}
