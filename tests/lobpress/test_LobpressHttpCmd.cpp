// The CGI command layer against the local print server (lighttpd + the CGI program),
// tinyproxy for the proxy path, and pure tables for addresses, proxy exceptions and
// reply parsing.

#include "Common/cgi/LobpressHttpCmd.h"

#include "Common/DestinationInfo.h"
#include "PrintServerFixture.h"
#include "TestEnvironment.h"
#include "platform/SystemLog.h"

#include <gtest/gtest.h>

#include <QJsonObject>

using Cmd = LobpressHttpCmdExtensionMethods;
using namespace std::chrono_literals;

namespace {

using testenv::ScopedEnv;

/// No proxy from the environment of the machine running the tests.
struct NoSystemProxy
{
    // A null value stands for "unset", as in the proxy table further down. Both spellings are
    // covered, since a variable left over in either could send a request meant for the local
    // server to a proxy of the machine.
    ScopedEnv http{"http_proxy", QByteArray()};
    ScopedEnv httpUpper{"HTTP_PROXY", QByteArray()};
    ScopedEnv noProxy{"no_proxy", QByteArray()};
    ScopedEnv noProxyUpper{"NO_PROXY", QByteArray()};
};

/// The print server with tinyproxy in front (asking for \a proxyAuth when given), and
/// the printer-list request every proxy test sends it.
struct ProxiedPrintServer
{
    // The options have to be complete before the server is constructed, so a static function
    // builds them inside the initializer list. A null login leaves tinyproxy open to everyone.
    explicit ProxiedPrintServer(const QString &proxyAuth = QString()) : server(proxyOptions(proxyAuth)) {}
    static PrintServer::Options proxyOptions(const QString &proxyAuth)
    {
        PrintServer::Options options;
        options.withProxy = true;
        options.proxyAuth = proxyAuth;
        return options;
    }
    QUrl url() const { return Cmd::lobpressCgiUrl(server.address(), nullptr); }
    static QString form() { return Cmd::printerListForm(); }

    // Declared ahead of the server: members are built in this order, so the environment is already
    // cleared when the print server and its proxy start, and is put back only after they are gone.
    NoSystemProxy clean;
    PrintServer server;
};

// Google Test builds a new fixture object for each test, hence a new server. Tests rely on this
// when they name session 1 for the first job they start.
class PrintServerTest : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can take a running
    // server and a valid url for granted. The server is checked first, because its address is what
    // the url is made from.
    void SetUp() override
    {
        ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
        url = Cmd::lobpressCgiUrl(server.address(), nullptr);
        ASSERT_TRUE(url.isValid());
    }
    // The read limits are static defaults that outlast a test. Google Test runs TearDown after a
    // failed ASSERT in the test body too, so shortened limits cannot leak into the next test.
    void TearDown() override { OVHTTPRequest::resetDefaultReadLimits(); }

    // Puts the command prefix in front of the fields. The prefix already ends with "&", for
    // example X_PROTOCOL=140&X_COMMAND=LP_END&, so fields start with their first key and no
    // separator. Values holding reserved characters must be percent-encoded by the caller, as "&"
    // and "=" would otherwise split the field.
    std::optional<QVariantMap> send(const QString &command, const QString &fields,
                                    const DestinationInfo *destination = nullptr, int32_t *errType = nullptr)
    {
        return Cmd::sendRequest(Cmd::commandString(command, kLobpressHttpCmdVer) + fields, url, destination, errType);
    }

    // The order matters here as well: the environment is cleared before the server starts. The url
    // stays empty until SetUp has found the server running.
    NoSystemProxy noProxy;
    PrintServer server;
    QUrl url;
};

// Keeps a failed request apart from a missing key: the first gives "<no reply>", the second an
// empty string. A comparison with an expected empty value therefore cannot pass just because the
// request failed.
QString value(const std::optional<QVariantMap> &reply, const QString &key)
{
    return reply ? reply->value(key).toString() : QStringLiteral("<no reply>");
}

} // namespace

TEST_F(PrintServerTest, EachCommandsWireFormAndReply)
{
    // The second name holds the form's own separator. Its "&" has to become %26 inside the field
    // and then %2526 on the wire, or the server would see a printer called "Q" and a stray field.
    server.setPrinters({QStringLiteral("LobpressPrinter"), QStringLiteral("Q&A")});
    const QByteArray segment = "%PDF-1.4 \x00\x01\xff binary & = %41 bytes";

    struct Case
    {
        QString command;
        QString form;                      // as the command layer builds it
        QByteArray expectedBody;           // as the server received it (outer layer intact)
        QMap<QString, QString> serverSees; // fields after both layers are undone
        QMap<QString, QString> reply;      // fields of the parsed reply
    };
    // The start of each body with the outer encoding already applied: %3D is "=" and %26 is "&".
    // The command name and one more %26 follow, even for a command without fields.
    const QString prefix = QStringLiteral("X_PROTOCOL%3D140%26X_COMMAND%3D");
    // Job options come with their values encoded once; E5 8D B0 are the UTF-8 bytes of 印. The
    // outer layer then encodes each "%" again, so %E5 travels as %25E5 and %26 as %2526, while the
    // separators between options travel as a plain %26.
    const QString options = QStringLiteral("JOBNAME=%E5%8D%B0%20a%26b&COPIES=2");
    // The rows run in this order against one server and build on each other: LP_START opens
    // session 1, LP_END closes it, and LP_CANCEL names session -1, which does not exist. The
    // client version 0x1068 is read digit by digit as 10.6.8. Its "/" is encoded by the outer
    // layer only, hence %2F and not %252F.
    const Case cases[] = {
        {"LP_GETPRINTERLIST",
         Cmd::printerListForm(),
         (prefix + "LP_GETPRINTERLIST%26").toLatin1(),
         {},
         {{"Y_RESULT", "0"}, {"Y_PRINTER", "LobpressPrinter/Lobpress local printer\rQ&A/Lobpress local printer"}}},
        {"LP_ISSTART",
         Cmd::isStartForm("Q&A"),
         (prefix + "LP_ISSTART%26X_PRINTER%3DQ%2526A").toLatin1(),
         {{"X_PRINTER", "Q&A"}},
         {{"Y_RESULT", "0"}, {"Y_ISSTART", "1"}}},
        {"LP_START",
         Cmd::startForm("Q&A", Cmd::clientVersionText(0x1068), options),
         (prefix
          + "LP_START%26X_PRINTER%3DQ%2526A%26X_CLIENT%3DMacOS_X%2F10.6.8%26JOBNAME%3D%25E5%258D%25B0%2520a%2526b%26COPIES%3D2")
             .toLatin1(),
         {{"X_PRINTER", "Q&A"}, {"X_CLIENT", "MacOS_X/10.6.8"}, {"JOBNAME", QStringLiteral("印 a&b")}, {"COPIES", "2"}},
         {{"Y_RESULT", "0"}, {"Y_SESSION", "1"}}},
        {"LP_END",
         Cmd::endForm(1),
         (prefix + "LP_END%26X_SESSION%3D1").toLatin1(),
         {{"X_SESSION", "1"}},
         {{"Y_RESULT", "0"}}},
        {"LP_CANCEL",
         Cmd::cancelForm(-1),
         (prefix + "LP_CANCEL%26X_SESSION%3D-1").toLatin1(),
         {{"X_SESSION", "-1"}},
         {{"Y_RESULT", "4"}}}, // no such session
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command.toStdString());
        const auto reply = Cmd::sendRequest(c.form, url, nullptr, nullptr);
        // Stops the test at the first lost reply. Later rows need the session that an earlier row
        // opened, so going on would only add misleading failures.
        ASSERT_TRUE(reply.has_value());
        // Compares the listed fields only; a further field in the reply does not fail the row.
        for (auto it = c.reply.begin(); it != c.reply.end(); ++it)
            EXPECT_EQ(value(reply, it.key()), it.value()) << it.key().toStdString();
        // Requests run one after the other, so the last recorded command is the one just answered.
        // It is copied here, before the LP_START row sends its image request and adds another
        // entry.
        const PrintServer::Command seen = server.commands().last();
        EXPECT_EQ(seen.command, c.command);
        EXPECT_EQ(seen.body, c.expectedBody);
        EXPECT_EQ(seen.method, QStringLiteral("POST"));
        EXPECT_EQ(seen.protocol, QStringLiteral("HTTP/1.0"));
        EXPECT_EQ(seen.contentType, QStringLiteral("application/x-www-form-urlencoded"));
        EXPECT_EQ(seen.pragma, QStringLiteral("No-cache"));
        EXPECT_EQ(seen.language, QStringLiteral("Japanese"));
        // These values have both layers undone, unlike the body compared above, so they show that
        // the two encodings add up to the original text.
        for (auto it = c.serverSees.begin(); it != c.serverSees.end(); ++it)
            EXPECT_EQ(seen.fields.value(it.key()), it.value()) << it.key().toStdString();
        if (c.command == QStringLiteral("LP_START")) {
            // The server keeps the options with the inner encoding intact and without the printer
            // and client fields. Decoding them here would make the "&" inside the job name look
            // like a separator.
            EXPECT_EQ(server.optionString(1), QStringLiteral("JOBNAME=%E5%8D%B0%20a%26b&COPIES=2"));
            EXPECT_EQ(server.printer(1), QStringLiteral("Q&A"));
            // The segment goes between LP_START and LP_END: raw bytes after the encoded text.
            const QByteArray body = Cmd::imageBody(1, 0, segment);
            // The session, position and size are encoded like the rest of the form, but the
            // segment is appended as it is: its own "%" is not escaped. X_FILESIZE therefore
            // counts the segment's bytes, not the length of an encoded text.
            EXPECT_EQ(body, (prefix + "LP_IMAGE%26X_SESSION%3D1%26X_FILEPOS%3D0%26X_FILESIZE%3D"
                             + QString::number(segment.size()) + "%26X_FILEDATA%3D")
                                    .toLatin1()
                                + segment);
            // This variant takes a finished body as bytes. Passing the segment through the text
            // form would encode it and change its length.
            const auto imageReply = Cmd::sendRequestByData(body, url, nullptr, nullptr);
            EXPECT_EQ(value(imageReply, "Y_RESULT"), QStringLiteral("0"));
            // Only the bytes behind X_FILEDATA count as data, not the encoded fields in front of
            // them.
            EXPECT_EQ(server.commands().last().dataLength, segment.size());
        }
    }
    // Checked after the loop, once LP_END has closed the job. The cancel of session -1 that
    // follows it must leave session 1 as it was.
    EXPECT_EQ(server.document(1), segment);
    EXPECT_EQ(server.jobState(1), QStringLiteral("ended"));
}

TEST_F(PrintServerTest, ServerRefusalsAndFailures)
{
    struct Case
    {
        const char *name;
        QJsonObject rule; // for LP_ISSTART; empty: the server's own answer
        QString printer;
        std::optional<QString> result; // Y_RESULT, nullopt: no reply at all
        // Empty means that the reply carries no Y_ISSTART, which the check below recognizes by the
        // fallback of -1.
        QString isStart;
    };
    // A refusal by the print server is a normal HTTP reply with a code in Y_RESULT, so the caller
    // gets a map to read. An HTTP error status gives no map at all. A busy printer is no error
    // either: the result is 0 and only Y_ISSTART says that the job cannot start.
    const Case cases[] = {
        {"printer the server does not know", {}, "Nobody", "2", ""},
        {"invalid printer", {{"action", "invalid-printer"}}, "LobpressPrinter", "3", ""},
        {"printer busy", {{"action", "busy"}}, "LobpressPrinter", "0", "0"},
        {"server error", {{"action", "error"}, {"result", 7}}, "LobpressPrinter", "7", ""},
        {"HTTP status 500", {{"action", "status"}, {"status", 500}}, "LobpressPrinter", std::nullopt, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Rules stay in force until they are cleared. Clearing them for each row lets a row
        // without a rule meet the server's own answer wherever it stands in the table.
        server.clearRules();
        if (!c.rule.isEmpty())
            server.setRule(QStringLiteral("LP_ISSTART"), c.rule);
        int32_t errType = 0;
        const auto reply = send(QStringLiteral("LP_ISSTART"), QStringLiteral("X_PRINTER=") + c.printer, nullptr,
                                &errType);
        // The error type reports time-outs only, so it stays 0 for refusals and for the HTTP 500
        // as well.
        EXPECT_EQ(errType, 0);
        // Has to be an ASSERT: from here on the reply and the expected result are either both
        // there or both missing, and the lines below dereference both after testing only the
        // reply.
        ASSERT_EQ(reply.has_value(), c.result.has_value());
        if (!reply)
            continue;
        EXPECT_EQ(Cmd::replyInteger(*reply, QStringLiteral("Y_RESULT"), -1), c.result->toInt());
        // The fallback of -1 comes back only for a key that is absent, since a value without
        // digits reads as 0. It thus tells "no Y_ISSTART" from "Y_ISSTART=0".
        EXPECT_EQ(Cmd::replyInteger(*reply, QStringLiteral("Y_ISSTART"), -1),
                  c.isStart.isEmpty() ? -1 : c.isStart.toInt());
    }
}

TEST_F(PrintServerTest, PrintersAreListedWithTheirProductCodeAndTakeJobsWithOrWithoutIt)
{
    // As a production server: the list names each printer with its product's code in
    // front, and a job may name it as listed or as the printer dialogs keep it.
    struct Case
    {
        const char *name;
        QStringList printers; // empty: the server as it starts
        QString listed;       // Y_PRINTER
        QString jobPrinter;
        int result; // Y_RESULT of LP_ISSTART and LP_START
    };
    const QString info = QStringLiteral("/Lobpress local printer");
    // The code is exactly five digits and is dropped as a whole or not at all.
    // "00001LobpressPrinter" answers to its full name and to "LobpressPrinter", but not to
    // "Printer" or "1LobpressPrinter". "ABCDEQueue" has no digits in front, so "Queue" is unknown,
    // and "00001" leaves an empty name that matches nothing.
    const Case cases[] = {
        {"as started, short name", {}, "00001LobpressPrinter" + info, "LobpressPrinter", 0},
        {"as started, listed name", {}, "00001LobpressPrinter" + info, "00001LobpressPrinter", 0},
        {"as started, part of the name", {}, "00001LobpressPrinter" + info, "Printer", 2},
        {"as started, code cut short", {}, "00001LobpressPrinter" + info, "1LobpressPrinter", 2},
        {"no code in the list", {"LobpressPrinter"}, "LobpressPrinter" + info, "LobpressPrinter", 0},
        {"letters are no code", {"ABCDEQueue"}, "ABCDEQueue" + info, "Queue", 2},
        {"a code alone names nothing", {"00001"}, "00001" + info, "", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without printers.txt the server falls back to the list it starts with. Removing the file
        // keeps a list written by another row from reaching this one, and a file that is not there
        // is no problem. The running server picks up the change with the next request.
        if (c.printers.isEmpty())
            QFile::remove(server.spoolDirectory() + QStringLiteral("/printers.txt"));
        else
            server.setPrinters(c.printers);
        EXPECT_EQ(value(send(QStringLiteral("LP_GETPRINTERLIST"), QString()), QStringLiteral("Y_PRINTER")), c.listed);
        // Only the inner layer is applied here. The encoded name is pure ASCII, so the Latin-1
        // conversion loses nothing.
        const QString printer = QStringLiteral("X_PRINTER=")
                                + QString::fromLatin1(QUrl::toPercentEncoding(c.jobPrinter));
        EXPECT_EQ(value(send(QStringLiteral("LP_ISSTART"), printer), QStringLiteral("Y_RESULT")).toInt(), c.result);
        // Sent even where LP_ISSTART was refused: both commands must judge a name alike, or a job
        // could be started on a printer that was just reported as unknown.
        const auto started = send(QStringLiteral("LP_START"), printer + QStringLiteral("&X_CLIENT=MacOS_X/10.6.8"));
        EXPECT_EQ(value(started, QStringLiteral("Y_RESULT")).toInt(), c.result);
    }
}

TEST_F(PrintServerTest, UnreachableSilentAndSplitReplies)
{
    {
        SCOPED_TRACE("printer not reachable: nothing listens");
        // A port that was free a moment ago, so the connection is refused at once. That is a plain
        // failure and not a time-out, hence the error type of 0.
        const QUrl closed = Cmd::lobpressCgiUrl(QStringLiteral("127.0.0.1:%1").arg(testenv::freePort()), nullptr);
        int32_t errType = 0;
        EXPECT_FALSE(Cmd::sendRequest(QStringLiteral("X"), closed, nullptr, &errType).has_value());
        EXPECT_EQ(errType, 0);
    }
    {
        SCOPED_TRACE("no reply at all: time-out");
        // The first value limits the wait for the first byte, the second the gap between bytes. A
        // silent server runs into the first, so the test ends after about 700 ms instead of the
        // much longer 10 s.
        OVHTTPRequest::setDefaultReadLimits({700ms, 10s});
        server.setRule(QStringLiteral("LP_END"), {{"action", "silent"}, {"pause", 30}});
        int32_t errType = 0;
        EXPECT_FALSE(send(QStringLiteral("LP_END"), QStringLiteral("X_SESSION=1"), nullptr, &errType).has_value());
        EXPECT_EQ(errType, OVHTTPRequest::kTimeOutErrorType);
        // Restored here and not left to TearDown, because the next block must read its delayed
        // reply under the normal limits.
        OVHTTPRequest::resetDefaultReadLimits();
    }
    {
        SCOPED_TRACE("a reply split across packets with a pause");
        // The pause falls inside the reply, so a reader that took the first packet for the whole
        // reply would lose Y_ISSTART.
        server.setRule(QStringLiteral("LP_ISSTART"), {{"action", "split"}, {"pause", 1.5}, {"crlf", true}});
        const auto reply = send(QStringLiteral("LP_ISSTART"), QStringLiteral("X_PRINTER=LobpressPrinter"));
        ASSERT_TRUE(reply.has_value());
        // Both lines arrived; each keeps its CR, which the integer reading passes over.
        EXPECT_EQ(reply->value("Y_RESULT").toString(), QStringLiteral("0\r"));
        EXPECT_EQ(reply->value("Y_ISSTART").toString(), QStringLiteral("1\r"));
        EXPECT_EQ(Cmd::replyInteger(*reply, QStringLiteral("Y_ISSTART"), -1), 1);
    }
}

TEST_F(PrintServerTest, NonAsciiReplyOfAUtf8ServerSurvives)
{
    // The body mixes percent-encoded characters with a euro sign written directly. E5 8D B0 and E5
    // 88 B7 are 印 and 刷, and both forms must come out as the same kind of text, with the CR
    // between the two printers kept.
    server.setRule(
        QStringLiteral("LP_GETPRINTERLIST"),
        {{"action", "raw"}, {"body", QStringLiteral("Y_RESULT=0\nY_PRINTER=%E5%8D%B0%E5%88%B7/a\r€uro/b\n")}});
    const auto reply = send(QStringLiteral("LP_GETPRINTERLIST"), QString());
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->value("Y_PRINTER").toString(), QStringLiteral("印刷/a\r€uro/b"));
}

TEST_F(PrintServerTest, LargeSegmentArrivesByteForByte)
{
    constexpr qsizetype kSegment = 20 * 1024 * 1024;
    // The session number is written out in the image request below, so the test cannot go on
    // unless this job really got session 1.
    ASSERT_EQ(value(send("LP_START", "X_PRINTER=LobpressPrinter&X_CLIENT=MacOS_X/10.9.0&"), "Y_SESSION"), "1");
    // Left uninitialized because the loop below writes each byte.
    QByteArray segment(kSegment, Qt::Uninitialized);
    // The pattern repeats every 2048 bytes and takes on all 256 byte values, among them NUL, "%",
    // "&" and "=", so treating the data as text would show. Byte 1, for example, is 7919 >> 3 =
    // 989, cut to 221. Late indexes pass the 32-bit range when multiplied, which a 64-bit
    // qsizetype holds.
    for (qsizetype i = 0; i < segment.size(); ++i)
        segment[i] = char((i * 7919) >> 3);
    const auto reply = Cmd::sendRequestByData(Cmd::imageBody(1, 0, segment), url, nullptr, nullptr);
    EXPECT_EQ(value(reply, "Y_RESULT"), QStringLiteral("0"));
    // A failing EXPECT_EQ would print both 20 MiB arrays; this form only reports that they differ.
    EXPECT_TRUE(server.document(1) == segment);
}

// --- proxy and authentication -------------------------------------------------------

TEST(PrintServerProxy, DestinationAndSystemProxyThroughTinyproxy)
{
    ProxiedPrintServer proxied;
    const PrintServer &server = proxied.server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    const QUrl url = proxied.url();
    const QString form = proxied.form();
    DestinationInfo destination;
    destination.setNbpZone(server.address());

    struct Case
    {
        const char *name;
        bool destinationProxy;
        QByteArray httpProxy; // null: unset
        QByteArray noProxy;   // null: unset
        bool throughProxy;
    };
    // The same tinyproxy that the destination names. The server's Via header can therefore show
    // that a proxy was used, but not which setting chose it; the route table in the
    // ProxyExceptions test tells the two apart by name.
    const QByteArray systemProxy = "http://127.0.0.1:" + QByteArray::number(server.proxyPort());
    const Case cases[] = {
        {"direct", false, {}, {}, false},
        {"the destination's proxy", true, {}, {}, true},
        {"the system proxy", false, systemProxy, {}, true},
        {"system proxy, host in its exceptions", false, systemProxy, "10.*.*,127.0.*", false},
        {"host in the exceptions keeps the destination's proxy", true, systemProxy, "127.0.*", true},
        {"system proxy, host not in its exceptions", false, systemProxy, "10.0.*", true},
        // The exceptions are ours to read: libcurl must not apply no_proxy on its own.
        {"a lone * is no exception entry", false, systemProxy, "*", true},
        {"host listed exactly keeps the destination's proxy", true, {}, "127.0.0.1", true},
        {"host listed exactly goes direct instead of through the system proxy", false, systemProxy, "127.0.0.1", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each row and dropped at its end, on top of the cleared environment. The
        // rows share one server and one url, so the route has to be worked out from the
        // environment again for each request.
        ScopedEnv http("http_proxy", c.httpProxy);
        ScopedEnv noProxy("no_proxy", c.noProxy);
        // Host and port are filled in even when the switch is off, so the direct rows also show
        // that the switch alone decides and not the presence of a proxy address.
        destination.setIsUseProxy(c.destinationProxy);
        destination.setProxyHost(QStringLiteral("127.0.0.1"));
        destination.setProxyPort(server.proxyPort());
        const auto reply = Cmd::sendRequest(form, url, &destination, nullptr);
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->value("Y_RESULT").toString(), QStringLiteral("0"));
        EXPECT_EQ(server.commands().last().via.contains(QStringLiteral("tinyproxy")), c.throughProxy);
    }
}

TEST(PrintServerAuthentication, TheProxysChallengeIsAnsweredOnceWhenSwitchedOn)
{
    ProxiedPrintServer proxied(QStringLiteral("alice:s3cret"));
    const PrintServer &server = proxied.server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    const QUrl url = proxied.url();
    const QString form = proxied.form();

    struct Case
    {
        const char *name;
        bool authSwitch;
        QString password;
        // True when the request got past the proxy and the print server answered it.
        bool answered;
    };
    const Case cases[] = {
        {"switch on: the 407 is answered with the login", true, "s3cret", true},
        {"switch off: the 407 stays a failure", false, "s3cret", false},
        {"wrong password: answered once, then a failure", true, "wrong-pw", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new destination for each row, so no login or switch carries over from the row before.
        DestinationInfo destination;
        destination.setNbpZone(server.address());
        destination.setIsUseProxy(true);
        destination.setProxyHost(QStringLiteral("127.0.0.1"));
        destination.setProxyPort(server.proxyPort());
        // User name and password are set in each row, also with the switch off. The second row
        // thus proves that having a login is not enough for it to be used.
        destination.setIsUseAuthentication(c.authSwitch);
        destination.setUserName(QStringLiteral("alice"));
        destination.setPassword(c.password);
        // Has to exist before the request, so that the log lines written during the whole exchange
        // are searched for the password below.
        platform::log::Capture log;
        const int before = int(server.commands().size());
        const auto reply = Cmd::sendRequest(form, url, &destination, nullptr);
        EXPECT_EQ(reply.has_value(), c.answered);
        // The first attempt ends at the proxy with a 407 and does not reach the print server. An
        // answered challenge therefore adds exactly one command there and not two, and a refused
        // one adds none.
        EXPECT_EQ(server.commands().size(), before + (c.answered ? 1 : 0));
        if (c.answered) {
            const PrintServer::Command seen = server.commands().last();
            EXPECT_TRUE(seen.via.contains(QStringLiteral("tinyproxy")));
            // The proxy's login is the proxy's: the server sees none of it.
            EXPECT_TRUE(seen.authorization.isEmpty()) << seen.authorization.toStdString();
            EXPECT_TRUE(seen.proxyAuthorization.isEmpty()) << seen.proxyAuthorization.toStdString();
        }
        EXPECT_FALSE(log.containsPart(c.password)) << log.lines().join("\n").toStdString();
    }
}

TEST(PrintServerAuthentication, TheServerNeverReceivesTheLogin)
{
    // A print server that asks for credentials (401) gets a plain failed request: the
    // destination's login belongs to its proxy, directly or through it.
    ProxiedPrintServer proxied;
    PrintServer &server = proxied.server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    // The rule named "*" applies to whatever command arrives, so the printer list request is
    // refused with a 401 as well.
    server.setRule(QStringLiteral("*"),
                   {{"action", "status"}, {"status", 401}, {"challenge", "Basic realm=\"print\""}});
    const QUrl url = proxied.url();
    const QString form = proxied.form();

    for (const bool viaProxy : {false, true}) {
        SCOPED_TRACE(viaProxy ? "through the proxy" : "direct");
        DestinationInfo destination;
        destination.setNbpZone(server.address());
        destination.setIsUseProxy(viaProxy);
        destination.setProxyHost(QStringLiteral("127.0.0.1"));
        destination.setProxyPort(server.proxyPort());
        // The login is complete and switched on for both routes. If it stays away from the server,
        // that is due to who asked for it and not to a missing setting.
        destination.setIsUseAuthentication(true);
        destination.setUserName(QStringLiteral("alice"));
        destination.setPassword(QStringLiteral("s3cret"));
        const int before = int(server.commands().size());
        int32_t errType = 0;
        EXPECT_FALSE(Cmd::sendRequest(form, url, &destination, &errType).has_value());
        EXPECT_EQ(errType, 0);
        // Keeps only what this pass sent. A single entry means that the 401 was final, while a
        // second attempt with credentials would show up as another command.
        const QList<PrintServer::Command> seen = server.commands().mid(before);
        ASSERT_EQ(seen.size(), 1) << "the challenge is not answered";
        EXPECT_TRUE(seen.front().authorization.isEmpty()) << seen.front().authorization.toStdString();
    }
}

// --- pure tables ---------------------------------------------------------------------

TEST(LobpressCgiUrl, AddressesAreHostsWithOptionalPorts)
{
    const QString path = QStringLiteral("/cgi-bin/lobpress.exe");
    // An address with several colons and no brackets is taken as IPv6 as a whole, so a port needs
    // the bracketed form: "[::1]:8080". The brackets are added where they are missing, and the "%"
    // before a zone becomes %25, since a bare one would start an escape in the URL.
    const QList<QPair<QString, QString>> valid = {
        {"10.0.0.5", "http://10.0.0.5"},
        {"printserver.example.com", "http://printserver.example.com"},
        {"10.0.0.5:8080", "http://10.0.0.5:8080"},
        {"print-server_1:631", "http://print-server_1:631"},
        {"fe80::1%en0", "http://[fe80::1%25en0]"},
        {"::1", "http://[::1]"},
        {"2001:db8::8:800:200c:417a", "http://[2001:db8::8:800:200c:417a]"},
        {"[::1]:8080", "http://[::1]:8080"},
        {"[fe80::1%en0]:631", "http://[fe80::1%25en0]:631"},
        {"::ffff:10.0.0.1", "http://[::ffff:10.0.0.1]"},
    };
    for (const auto &[address, expected] : valid) {
        SCOPED_TRACE(address.toStdString());
        EXPECT_EQ(Cmd::lobpressCgiUrl(address, nullptr).toString(), expected + path);
    }
    // Whatever could add a path, query, fragment or login to the URL is refused, not cut off or
    // escaped. Ports run from 1 to 65535, so 0 and 65536 both fail, as does a colon without a
    // port. Spaces are not trimmed, and brackets may hold an IPv6 address only.
    const QStringList invalid = {
        "",          " host",     "host ",         "host/evil",   "host/../x",   "host?x=1",
        "host#frag", "user@host", "user:pw@host",  "host:0",      "host:65536",  "host:http",
        "host:",     "[::1",      "[::1]x",        "[::1]:",      "[host]",      "a b",
        "host..x",   "fe80::1%",  "fe80::1%en0/x", "::1/cgi-bin", "printer%2Fx",
    };
    for (const QString &address : invalid) {
        SCOPED_TRACE(address.toStdString());
        // A refused address gives an empty URL, which callers can test for before they send
        // anything.
        EXPECT_TRUE(Cmd::lobpressCgiUrl(address, nullptr).isEmpty());
    }
}

TEST(LobpressHttpCmdTables, IPv6NormalizationAndHexGroups)
{
    // Each group is padded to four lower-case digits (db8 becomes 0db8), "::" is filled up to
    // eight groups and the zone is dropped. The fixed form lets addresses be compared group by
    // group as text. The "*" in the last row is not hexadecimal and ends up as 0000.
    const QList<QPair<QString, QString>> cases = {
        {"fe80::1", "fe80:0000:0000:0000:0000:0000:0000:0001"},
        {"::", "0000:0000:0000:0000:0000:0000:0000:0000"},
        {"fe80::", "fe80:0000:0000:0000:0000:0000:0000:0000"},
        {"::1", "0000:0000:0000:0000:0000:0000:0000:0001"},
        {"FE80::1%en0", "fe80:0000:0000:0000:0000:0000:0000:0001"},
        {"2001:db8:0:0:1:0:0:1", "2001:0db8:0000:0000:0001:0000:0000:0001"},
        {"fe80::*", "fe80:0000:0000:0000:0000:0000:0000:0000"},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(Cmd::ip6Normalization(text), expected) << text.toStdString();

    EXPECT_TRUE(Cmd::convertTo4Digit(QString()).isNull());
    EXPECT_EQ(Cmd::convertTo4Digit("0x1A"), QStringLiteral("001a"));
    // More than four digits are passed through and not cut, so an overlong group cannot turn into
    // a different valid one.
    EXPECT_EQ(Cmd::convertTo4Digit("12345"), QStringLiteral("12345"));
    // Text that is no hexadecimal number counts as 0; this is how "*" becomes a zero group in the
    // table above.
    EXPECT_EQ(Cmd::convertTo4Digit("zz"), QStringLiteral("0000"));
    EXPECT_EQ(Cmd::commandString("LP_END", 140), QStringLiteral("X_PROTOCOL=140&X_COMMAND=LP_END&"));
    // The version is read as hexadecimal digits: the upper byte 0x10 gives "10", then each
    // remaining digit stands alone. A digit above 9 stays a letter, so 0xA is "a" and not "10".
    EXPECT_EQ(Cmd::clientVersionText(0x10A3), QStringLiteral("10.a.3"));
}

TEST(LobpressHttpCmdTables, ProxyExceptions)
{
    struct Case
    {
        QString host;
        QStringList exceptions;
        bool direct;
    };
    // Labels are compared from the left, and "*" stands for exactly one label. An entry may be
    // shorter than the host: "192.168.*" covers 192.168.3.4. "*.local" does not cover
    // a.printer.local, because "printer" meets "local" in second place. "fe80:0:0:0" is compared
    // with the first four groups, whereas "fe80::*" expands to eight groups and its last, 0000,
    // differs from 0001.
    const Case cases[] = {
        {"192.168.3.4", {"192.168.*"}, true},
        {"192.169.3.4", {"192.168.*"}, false},
        {"printer.local", {"*.local"}, true},
        {"a.printer.local", {"*.local"}, false},
        {"printer.local", {"local"}, false},        // one label never matches
        {"printer.local", {"*.LOCAL"}, false},      // case-sensitive
        {"10.1.2.3", {"10.1.2.3.4.5"}, false},      // more labels than the host
        {"10.1.2.3", {"172.16.*", "10.1.*"}, true}, // any entry
        {"localhost", {"*.*"}, false},              // no label at all
        {"fe80:0000:0000:0000:0000:0000:0000:0001", {"fe80:0:0:0"}, true},
        {"fe81:0000:0000:0000:0000:0000:0000:0001", {"fe80:0:0:0"}, false},
        {"fe80:0000:0000:0000:0000:0000:0000:0001", {"fe80::*"}, false}, // "*" reads as group 0
    };
    for (const Case &c : cases)
        EXPECT_EQ(Cmd::isProxyException(c.host, c.exceptions), c.direct) << c.host.toStdString();

    // The system proxy replaces the destination's; a port is no part of the host.
    SystemProxySettings settings{true, QStringLiteral("proxy.example"), 3128, QStringList{"10.0.*"}};
    struct Route
    {
        QString url;
        // Empty means that the destination's own proxy is left in place.
        QString proxy;
    };
    // The first host matches "10.0.*" once its port is set aside, the second fails at the label 1
    // against 0, and the IPv6 host has nothing in common with the entry.
    const Route routes[] = {
        {"http://10.0.0.5:8080/cgi-bin/lobpress.exe", ""},
        {"http://10.1.0.5/cgi-bin/lobpress.exe", "proxy.example:3128"},
        {"http://[fe80::1%25en0]:631/cgi-bin/lobpress.exe", "proxy.example:3128"},
    };
    for (const Route &route : routes) {
        auto request = OVHTTPRequest::request(QStringLiteral("POST"), QUrl(route.url));
        request->createStream();
        // Set first, so that the check can tell a proxy left alone from one replaced. The stream
        // is not opened, so nothing goes out and the made-up host names are not looked up.
        request->setProxy(QStringLiteral("destination.proxy"), 8080);
        Cmd::proxySetting(*request, QUrl(route.url), settings);
        EXPECT_EQ(request->proxy(), route.proxy.isEmpty() ? QStringLiteral("destination.proxy:8080") : route.proxy)
            << route.url.toStdString();
    }
}

TEST(LobpressHttpCmdTables, ReplyParsing)
{
    struct Case
    {
        const char *name;
        QByteArray reply;
        QVariantMap expected;
    };
    // Lines end at LF only, so a CR stays in the value; the printer list needs this, as it
    // separates its printers by CR. Keys are trimmed and values are not: "  Y_A= b=c" gives the
    // key "Y_A" and the value " b=c". A key with nothing after "=" is kept with an empty value,
    // and the last line needs no LF.
    const Case cases[] = {
        {"LF lines", "Y_RESULT=0\nY_SESSION=12\n", {{"Y_RESULT", "0"}, {"Y_SESSION", "12"}}},
        {"CR LF lines keep the CR", "Y_RESULT=0\r\nY_SESSION=12\r\n", {{"Y_RESULT", "0\r"}, {"Y_SESSION", "12\r"}}},
        {"CR-separated printer list", "Y_PRINTER=a/x\rb/y\rc/z\n", {{"Y_PRINTER", "a/x\rb/y\rc/z"}}},
        {"first = splits, later ones stay", "  Y_A= b=c\n", {{"Y_A", " b=c"}}},
        {"lines without key are skipped", "junk\n=x\n  =y\nY_B=\n", {{"Y_B", ""}}},
        {"a later key replaces", "Y_RESULT=1\nY_RESULT=0", {{"Y_RESULT", "0"}}},
        {"no valid text", "\xff\xfe\n", {}},
        {"UTF-8 text", "Y_PRINTER=印刷/x\n", {{"Y_PRINTER", QStringLiteral("印刷/x")}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Cmd::_parseResult(c.reply), c.expected) << c.name;

    // Numbers are read leniently: leading spaces are skipped and reading stops at the first
    // character that is no digit, so " 0\r" is 0 and "-3x" is -3. Text without digits gives 0. The
    // fallback is used only when the key is missing, as for Y_PRINTER in the last check.
    const QVariantMap reply{{"Y_RESULT", " 0\r"}, {"Y_SESSION", "-3x"}, {"Y_ISSTART", "x"}};
    EXPECT_EQ(Cmd::replyInteger(reply, "Y_RESULT", -1), 0);
    EXPECT_EQ(Cmd::replyInteger(reply, "Y_SESSION", -1), -3);
    EXPECT_EQ(Cmd::replyInteger(reply, "Y_ISSTART", -1), 0);
    EXPECT_EQ(Cmd::replyInteger(reply, "Y_PRINTER", -1), -1);
}

TEST(PrintServerJobPasswords, EncryptedPasswordsAreCheckedWithTheKeyFile)
{
    NoSystemProxy clean;
    // A fixed key and a password encrypted with it beforehand (nonce 00..0b).
    const QString keyFile = testenv::freshDirectory(QStringLiteral("key")) + QStringLiteral("/encryption.key");
    QFile key(keyFile);
    ASSERT_TRUE(key.open(QIODevice::WriteOnly));
    key.write("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f\n");
    // Closed before the server starts, so the whole key is on disk by the time it is needed. The
    // permissions then leave the file to its owner alone.
    key.close();
    key.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString token = QStringLiteral("AAECAwQFBgcICQoLN8FyaLaS8mnppxsPYJG619gilY9v4CdPPA");
    // The server reports a hash of each decrypted password and not the password itself, so this is
    // what the checks below compare with.
    const QString plainSha256 = QStringLiteral("c5de2240225273d1a8e5442b67981b531e7ade4ab07d856eba2faa0dea2664db");

    PrintServer::Options options;
    // Must be set before the server is constructed, since the options are handed over only there.
    options.keyFile = keyFile;
    PrintServer server(options);
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    const QUrl url = Cmd::lobpressCgiUrl(server.address(), nullptr);
    // A job's option string as Lobpress sends it: the server's tags in key order, each
    // "TAG=value&", the three job passwords encrypted. A key that merely holds
    // "PASSWORD" is no job password.
    const QString tampered = QString(token).replace(u'A', u'B');
    // "%1" stands in three places and each gets the valid token; "%2" gets the altered one.
    // X_PASSWORDHINT carries a valid token on purpose of the check at the end: if it is missing
    // from the result, its key is the reason and not its value.
    const QString optionString = QStringLiteral("AU_PWD=%1&AU_UID=alice&PR_COPIES=1&RSC_PWD=%2&SEC_PRINT=True&"
                                                "SEC_PWD=%1&X_PASSWORDHINT=%1&")
                                     .arg(token, tampered);
    const auto reply = Cmd::sendRequest(Cmd::startForm("LobpressPrinter", "10.9.0", optionString), url, nullptr,
                                        nullptr);
    // The checks below ask for session 1 by number, so the test stops here if the job got another
    // one or none.
    ASSERT_EQ(value(reply, "Y_SESSION"), QStringLiteral("1"));

    const QJsonObject checks = server.passwordChecks(1);
    for (const char *tag : {"AU_PWD", "SEC_PWD"}) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(checks.value(tag).toObject().value("valid").toBool(), true);
        EXPECT_EQ(checks.value(tag).toObject().value("sha256").toString(), plainSha256);
    }
    // The default of true makes a missing "valid" entry fail this check, so only an explicit false
    // passes. The loop above uses the default of false for the opposite reason.
    EXPECT_EQ(checks.value("RSC_PWD").toObject().value("valid").toBool(true), false); // tampered
    // QJsonObject returns its keys sorted, so the list can be compared as a whole. It also proves
    // that AU_UID and X_PASSWORDHINT were not treated as passwords.
    EXPECT_EQ(checks.keys(), (QStringList{"AU_PWD", "RSC_PWD", "SEC_PWD"}));
}
