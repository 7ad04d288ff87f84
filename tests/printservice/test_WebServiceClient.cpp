// The query facade against the stand-in service: the rows of each query, its
// status tests and log lines, and what a failing or missing server gives.

#include "Common/WebService/PrintService/WebServiceClient.h"
#include "SoapStandIn.h"

#include "platform/Bundle.h"
#include "platform/SystemLog.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <functional>

namespace {

const QString kHost = QStringLiteral("127.0.0.1");
using Query = std::function<std::optional<ResourceRows>(WebServiceClient &, const QString &)>;

struct Named
{
    const char *name;
    Query query;
};

// Brings the queries to one signature so that tests can loop over them; GetJobResourceList needs a
// second argument, fixed here. The order matters: AFailingServerGivesAnEmptyList picks entries 0
// and 4 by position, so new queries belong at the end.
QList<Named> allQueries()
{
    return {
        {"getCalibFileList", [](WebServiceClient &c, const QString &a) { return c.getCalibFileList(a); }},
        {"getDeviceLinkFileList", [](WebServiceClient &c, const QString &a) { return c.getDeviceLinkFileList(a); }},
        {"getUserTrcProfileList", [](WebServiceClient &c, const QString &a) { return c.getUserTrcProfileList(a); }},
        {"getDensityAdjustProfileList",
         [](WebServiceClient &c, const QString &a) { return c.getDensityAdjustProfileList(a); }},
        {"getFontList", [](WebServiceClient &c, const QString &a) { return c.getFontList(a); }},
        {"GetJobResourceList", [](WebServiceClient &c, const QString &a) { return c.GetJobResourceList(a, 14); }},
        {"getPrePostDeviceList", [](WebServiceClient &c, const QString &a) { return c.getPrePostDeviceList(a); }},
        {"getDeviceList", [](WebServiceClient &c, const QString &a) { return c.getDeviceList(a); }},
        {"getJobFolderList", [](WebServiceClient &c, const QString &a) { return c.getJobFolderList(a); }},
        {"getFeederInfoList", [](WebServiceClient &c, const QString &a) { return c.getFeederInfoList(a); }},
        {"getStackerInfoList", [](WebServiceClient &c, const QString &a) { return c.getStackerInfoList(a); }},
    };
}

// The comparison is exact, including the capital G of GetJobResourceList. An unknown name gives an
// empty function, and calling that throws std::bad_function_call, so a mistyped query fails its
// test at once.
Query byName(const char *name)
{
    for (const Named &n : allQueries())
        if (qstrcmp(n.name, name) == 0)
            return n.query;
    return {};
}

class WebServiceClientTest : public ::testing::Test
{
protected:
    // Uses a new client for each call and discards it, so only the rows come back. Tests that look
    // at answered() or replied(), or that set a column order, have to make their own client.
    std::optional<ResourceRows> run(const char *query, const QString &address = kHost)
    {
        WebServiceClient client;
        return byName(query)(client, address);
    }
    SoapStandIn server;
};

// Needs neither the fixture nor a server, as the conversion is a static function on strings.
TEST(WebServiceClientAddress, IPv6LiteralsAreBracketedAndTheCgiPortDropped)
{
    // A zone's percent sign must itself be escaped in a URL, hence %25. A port is dropped after a
    // host with a single colon or after a closing bracket. In "fe80::1:8631" nothing separates
    // port from address, so all of it is kept and bracketed. "printhost:" has no digits after its
    // colon, so it isn't cut as a port either and gets brackets for containing a colon.
    const QList<std::pair<QString, QString>> cases{
        {QStringLiteral("192.168.10.5"), QStringLiteral("192.168.10.5")},
        {QStringLiteral("printhost.local"), QStringLiteral("printhost.local")},
        {QStringLiteral("fe80::1%en0"), QStringLiteral("[fe80::1%25en0]")},
        {QStringLiteral("::1"), QStringLiteral("[::1]")},
        {QStringLiteral("[fe80::1]"), QStringLiteral("[fe80::1]")},
        {QStringLiteral("[fe80::1%en0]"), QStringLiteral("[fe80::1%25en0]")},
        // The destination's address names the CGI's port; the service has its own.
        {QStringLiteral("127.0.0.1:8631"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("printhost.local:80"), QStringLiteral("printhost.local")},
        {QStringLiteral("[fe80::1%en0]:8631"), QStringLiteral("[fe80::1%25en0]")},
        {QStringLiteral("fe80::1:8631"), QStringLiteral("[fe80::1:8631]")}, // no brackets: all address
        {QStringLiteral("printhost:"), QStringLiteral("[printhost:]")},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(WebServiceClient::convertUrlAddress(in), out) << in.toStdString();
}

// Sets the distinction the other tests build on: no value means that the service was never asked,
// whereas an empty list means that it was asked and gave nothing usable.
TEST_F(WebServiceClientTest, NoAddressGivesNoListAndAsksNothing)
{
    for (const Named &n : allQueries()) {
        WebServiceClient client;
        EXPECT_FALSE(n.query(client, QString())) << n.name;
        EXPECT_FALSE(client.answered()) << n.name;
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(WebServiceClientTest, HostsNamedAdobeReaderOrAcrobatNeverAsk)
{
    // Checked before the bundle path is changed, to show that the refusal below comes from the
    // bundle's name and not from the test process.
    EXPECT_TRUE(WebServiceClient().isCommunicationPossible()); // Lobpress itself
    const QString bundle = testenv::freshDirectory(QStringLiteral("acrobat")) + QStringLiteral("/Acrobat.app");
    QDir().mkpath(bundle + QStringLiteral("/Contents"));
    QFile info(bundle + QStringLiteral("/Contents/Info.plist"));
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    info.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>CFBundleName</key><string>Adobe Acrobat Pro</string></dict></plist>\n");
    // Closing writes out the buffered text, which has to be on disk before the bundle is read.
    info.close();
    // The main bundle path is shared by the whole process. Both results are therefore taken first
    // and the path is reset before anything is checked; the one assertion that can end the test
    // early comes before this line.
    platform::Bundle::setMainBundlePath(bundle);
    const bool possible = WebServiceClient().isCommunicationPossible();
    const auto rows = run("getCalibFileList");
    platform::Bundle::setMainBundlePath(QString());
    EXPECT_FALSE(possible);
    // No value, not an empty list: the query gave up before asking, which the empty request log
    // confirms.
    EXPECT_FALSE(rows);
    EXPECT_TRUE(server.requests().isEmpty());
}

struct RowsCase
{
    const char *query;
    ResourceRows rows;
};

TEST_F(WebServiceClientTest, EachQueryFlattensItsReplyAlikeInEveryLayout)
{
    // The shared folder's label is looked up at run time, so the expected row follows the language
    // the test runs in.
    const QString common = platform::Bundle::main().localizedString(QStringLiteral("#共通"));
    // One case for each of the 11 queries. Columns can shift in the server's order: b.cal stands
    // second because its comment came first, c.cal has no comment and so only two columns, and
    // d.cal has a comment pair without a value and keeps an empty column.
    const QList<RowsCase> cases{
        // Columns follow the server's pair order; a missing pair adds nothing, a
        // pair without value adds "".
        {"getCalibFileList",
         {{"a.cal", "First", "2026-01-01 10:00"},
          {"Second", "b.cal", "2026-01-02 11:00"},
          {"c.cal", "2026-01-03 12:00"},
          {"d.cal", "", "2026-01-04 13:00"}}},
        {"getDeviceLinkFileList", {{"link1", "Press link", "2026-02-01"}}},
        {"getUserTrcProfileList", {{"trc1", "Soft", "2026-03-01"}, {"trc2", "", "2026-03-02"}}},
        {"getDensityAdjustProfileList", {{"dens1", "2026-04-01", "Dark"}}},
        {"getFontList", {{"Ryumin Light", "Ryumin-Light"}, {"Courier", "Courier"}, {"Midashi Go", "MidashiGo-MB31"}}},
        {"GetJobResourceList", {{"Booklet", "2-up", "2026-05-01"}, {"Cards", "8-up", "2026-05-02"}}},
        // A paper that names its Name before its own Index lists under the index before.
        {"getPrePostDeviceList",
         {{"3-Coated", "CustomPaper3"}, {"3-Plain", "CustomPaper3"}, {"7-Gloss", "CustomPaper7"}}},
        {"getDeviceList", {{"Booklet Maker", "Finisher1"}, {"Post Inserter", "Inserter"}}},
        {"getJobFolderList", {{common, ""}, {"Hot", "Hot"}, {"Proofs", "Proofs"}}},
        {"getFeederInfoList", {{"1", "Number"}, {"2", "Number"}}},
        {"getStackerInfoList", {{"Finisher", "Type"}, {"Stacker", "Type"}}},
    };
    // The expected rows are the same for the three layouts, so how the reply is laid out must
    // never show up as a column. That makes 33 queries in all.
    for (const char *layout : {"asis", "compact", "pretty"}) {
        server.setControl({{"layout", layout}});
        for (const RowsCase &c : cases) {
            SCOPED_TRACE(std::string(layout) + " " + c.query);
            const auto rows = run(c.query);
            ASSERT_TRUE(rows);
            EXPECT_EQ(*rows, c.rows);
        }
    }
}

TEST_F(WebServiceClientTest, InKeyOrderEachColumnHoldsItsKeyWhateverThePairOrder)
{
    // The same replies as above: pairs in the server's order, a pair missing, a pair
    // without value. Asked in key order, a row is [name, comment, time] (a font's
    // [display name, font name]), "" where the entry lacks the pair.
    const QList<RowsCase> cases{
        {"getCalibFileList",
         {{"a.cal", "First", "2026-01-01 10:00"},
          {"b.cal", "Second", "2026-01-02 11:00"},
          {"c.cal", "", "2026-01-03 12:00"},
          {"d.cal", "", "2026-01-04 13:00"}}},
        {"getDensityAdjustProfileList", {{"dens1", "Dark", "2026-04-01"}}},
        {"getFontList", {{"Ryumin Light", "Ryumin-Light"}, {"Courier", "Courier"}, {"Midashi Go", "MidashiGo-MB31"}}},
        {"GetJobResourceList", {{"Booklet", "2-up", "2026-05-01"}, {"Cards", "8-up", "2026-05-02"}}},
        // Lists of pairs are not entries: their rows stay as they are.
        {"getDeviceList", {{"Booklet Maker", "Finisher1"}, {"Post Inserter", "Inserter"}}},
    };
    for (const RowsCase &c : cases) {
        SCOPED_TRACE(c.query);
        WebServiceClient client;
        // The order belongs to the client and has to be set before the query; run() can't be used
        // here, as its client keeps the default.
        client.setColumnOrder(ColumnOrder::Keys);
        const auto rows = byName(c.query)(client, kHost);
        ASSERT_TRUE(rows);
        EXPECT_EQ(*rows, c.rows);
    }
    // Both pair orders in one reply.
    server.setControl({{"fixtures", QJsonObject{{"getCalibFileList", "calib_pair_orders.xml"}}}});
    WebServiceClient client;
    client.setColumnOrder(ColumnOrder::Keys);
    // The third entry has no name. In key order that leaves an empty first column, so the comment
    // and time stay in columns two and three.
    EXPECT_EQ(client.getCalibFileList(kHost), (ResourceRows{{"Calib_B.cal", "Uncoated stock", "2026-06-03 09:00"},
                                                            {"Calib_A.cal", "Coated stock", "2026-06-04 10:00"},
                                                            {"", "No name at all", "2026-06-05 11:00"}}));
    // A new client isn't affected by the order set on the other one. Its third row has just two
    // columns, with the time first, since the missing name leaves no gap in the server's order.
    EXPECT_EQ(WebServiceClient().getCalibFileList(kHost),
              (ResourceRows{{"Uncoated stock", "Calib_B.cal", "2026-06-03 09:00"},
                            {"Calib_A.cal", "Coated stock", "2026-06-04 10:00"},
                            {"2026-06-05 11:00", "No name at all"}}))
        << "the server's order unless asked otherwise";
}

struct StatusCase
{
    const char *query;
    // Kept apart from the query's name because getDeviceList reads the reply of the
    // getPrePostDeviceList operation, so that is the operation whose fixture must be replaced.
    const char *fixtureOperation;
    const char *fixture;
    const char *logLine; // nullptr: no line
};

TEST_F(WebServiceClientTest, AFailedStatusGivesNoRowsAndIsLoggedWhereAsked)
{
    // Whether a failure is logged depends on the query, not on the reply: getPrePostDeviceList and
    // getDeviceList get the same fixture here, yet only the second writes a line.
    const QList<StatusCase> cases{
        {"getCalibFileList", "getCalibFileList", "calib_status_error.xml", "### PrintService error: 2"},
        {"getDeviceLinkFileList", "getDeviceLinkFileList", "devicelink_status_error.xml", nullptr},
        {"getUserTrcProfileList", "getUserTrcProfileList", "trc_status_error.xml", "### PrintService error: 0"},
        {"getDensityAdjustProfileList", "getDensityAdjustProfileList", "density_status_error.xml",
         "### PrintService error: 12"},
        {"getFontList", "getFontList", "font_result_error.xml", nullptr},
        {"getPrePostDeviceList", "getPrePostDeviceList", "prepost_status_error.xml", nullptr},
        {"getDeviceList", "getPrePostDeviceList", "prepost_status_error.xml", "### PrintService error: 41"},
        {"getJobFolderList", "getJobFolderList", "jobfolder_status_error.xml", nullptr},
        {"getFeederInfoList", "getFeederInfoList", "feeder_status_error.xml", nullptr},
        {"getStackerInfoList", "getStackerInfoList", "stacker_status_error.xml", "### PrintService error: 18"},
    };
    for (const StatusCase &c : cases) {
        SCOPED_TRACE(c.query);
        server.useFixture(QString::fromLatin1(c.fixtureOperation), QString::fromLatin1(c.fixture));
        // Created anew in each round, so lines logged for an earlier query can't satisfy or spoil
        // this one.
        platform::log::Capture capture;
        WebServiceClient client;
        const auto rows = byName(c.query)(client, kHost);
        EXPECT_TRUE(client.answered()) << "a refusal is an answer";
        // A failing status still gives a list, an empty one. No value is left for the case where
        // nothing was asked.
        ASSERT_TRUE(rows);
        EXPECT_TRUE(rows->isEmpty());
        // Compares the whole log, so an additional line fails the test just as a missing one does.
        EXPECT_EQ(capture.lines(), c.logLine ? QStringList{QString::fromLatin1(c.logLine)} : QStringList());
    }
}

TEST_F(WebServiceClientTest, JobResourcesFollowTheDetailAndStatusRule)
{
    // When nDetail is present it has to be 0, and a status, if there is one, must not be a
    // failure. Without nDetail an OK status is required. So nDetail 0 alone is enough, but a reply
    // with neither is turned down.
    const QList<std::pair<const char *, bool>> cases{
        {"GetJobResourceList.xml", true},       // status OK, no nDetail
        {"jobres_ndetail0_nostatus.xml", true}, // nDetail 0, no status
        {"jobres_ndetail0_error.xml", false},   // nDetail 0, a failing status
        {"jobres_ndetail2_ok.xml", false},      // nDetail 2 whatever the status
        {"jobres_bare.xml", false},             // neither
    };
    for (const auto &[fixture, accepted] : cases) {
        SCOPED_TRACE(fixture);
        server.useFixture(QStringLiteral("GetJobResourceList"), QString::fromLatin1(fixture));
        platform::log::Capture capture;
        const auto rows = run("GetJobResourceList");
        ASSERT_TRUE(rows);
        EXPECT_EQ(!rows->isEmpty(), accepted);
        // A reply turned down by this rule is not logged, unlike the failing status of some other
        // queries.
        EXPECT_TRUE(capture.lines().isEmpty());
    }
}

TEST_F(WebServiceClientTest, CustomPapersAndJobFoldersEdgeShapes)
{
    server.useFixture(QStringLiteral("getPrePostDeviceList"), QStringLiteral("prepost_paper_without_index.xml"));
    // Papers without an index of their own take the one before them; the first
    // paper, before any index, has none to show and is left out.
    EXPECT_EQ(run("getPrePostDeviceList"),
              (ResourceRows{
                  {"1-A", "CustomPaper1"}, {"1-B", "CustomPaper1"}, {"4-D", "CustomPaper4"}, {"4-E", "CustomPaper4"}}));

    const QString common = platform::Bundle::main().localizedString(QStringLiteral("#共通"));
    server.useFixture(QStringLiteral("getJobFolderList"), QStringLiteral("jobfolder_empty.xml"));
    // An empty folder list still shows the shared folder, with an empty second column. The fixture
    // used next gives no rows at all, so the shared row depends on what the reply holds and isn't
    // added every time.
    EXPECT_EQ(run("getJobFolderList"), (ResourceRows{{common, ""}}));
    server.useFixture(QStringLiteral("getJobFolderList"), QStringLiteral("jobfolder_none.xml"));
    EXPECT_EQ(run("getJobFolderList"), ResourceRows{});
}

TEST_F(WebServiceClientTest, AFailingServerGivesAnEmptyList)
{
    struct Case
    {
        const char *name;
        QJsonObject control;
        // Counted for one query; the check below doubles it because two queries run for each case.
        int responseErrorLines;
        bool answered; // the server gave a reply the client could read
        bool replied;  // the server gave a reply at all
    };
    // The two flags part only for the reply that isn't XML: something came back, but it couldn't
    // be read. A fault sent with status 500 and an empty reply both count as answers, while
    // silence and a demand for authentication count as neither and are the two cases that log an
    // error.
    const QList<Case> cases{
        {"fault with status 500", {{"mode", "fault"}}, 0, true, true},
        {"not XML", {{"mode", "garbage"}}, 0, false, true},
        {"empty reply", {{"mode", "empty"}}, 0, true, true},
        {"silent", {{"mode", "silent"}}, 1, false, false},
        {"authentication", {{"mode", "auth"}}, 1, false, false},
    };
    // Set on the class and not on one client, so it holds for each client the loop makes. It keeps
    // the silent case from waiting for the usual timeout.
    WebServiceClient::setRequestTimeoutForTesting(1.0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.setControl(c.control);
        platform::log::Capture capture;
        // Entries 0 and 4 are getCalibFileList and getFontList. The braced list copies them, so
        // they outlive the temporary lists they are taken from.
        for (const Named &n : {allQueries().at(0), allQueries().at(4)}) {
            WebServiceClient client;
            const auto rows = n.query(client, kHost);
            ASSERT_TRUE(rows) << n.name;
            EXPECT_TRUE(rows->isEmpty()) << n.name;
            EXPECT_EQ(client.answered(), c.answered) << n.name;
            EXPECT_EQ(client.replied(), c.replied) << n.name;
        }
        int logged = 0;
        // Only the start of each line is compared, as the text after it depends on the error.
        for (const QString &line : capture.lines())
            logged += line.startsWith(QStringLiteral("### ResponseError:\n")) ? 1 : 0;
        EXPECT_EQ(logged, 2 * c.responseErrorLines);
    }

    // From here on nothing listens at the address, so this is a failure to connect and not a bad
    // reply. The caller still gets an empty list and one logged error.
    server.stop(); // switched off
    platform::log::Capture capture;
    WebServiceClient client;
    const auto rows = client.getStackerInfoList(kHost);
    EXPECT_FALSE(client.answered());
    EXPECT_FALSE(client.replied());
    ASSERT_TRUE(rows);
    EXPECT_TRUE(rows->isEmpty());
    // Ends the test on an empty log, since first() in the next check needs at least one line.
    ASSERT_EQ(capture.lines().size(), 1);
    EXPECT_TRUE(capture.lines().first().startsWith(QStringLiteral("### ResponseError:\n")));
}

TEST_F(WebServiceClientTest, AQueryStartedDuringAnotherEndsFirstAndNeitherStarves)
{
    // The delayed replies keep the outer query waiting long enough for the inner one to start
    // while it is still in progress.
    server.setControl({{"delay", 1.0}});
    std::optional<ResourceRows> inner;
    bool innerDoneBeforeOuter = false;
    bool outerDone = false;
    // Fires while the outer query waits, which works only because that wait keeps processing
    // events. The captured locals are still alive then, as the outer call hasn't returned.
    QTimer::singleShot(100, [&] {
        WebServiceClient client;
        inner = client.getStackerInfoList(kHost);
        // outerDone is set once the outer call has returned. If the inner query ended later than
        // that, this would record false.
        innerDoneBeforeOuter = !outerDone;
    });
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(50);
    // Blocks until the outer reply is in. The inner query starts and finishes within this call,
    // nested in its wait.
    const auto outer = run("getFeederInfoList");
    outerDone = true;
    ASSERT_TRUE(outer);
    EXPECT_EQ(*outer, (ResourceRows{{"1", "Number"}, {"2", "Number"}}));
    ASSERT_TRUE(inner);
    EXPECT_EQ(*inner, (ResourceRows{{"Finisher", "Type"}, {"Stacker", "Type"}}));
    EXPECT_TRUE(innerDoneBeforeOuter);
    // At one tick every 50 ms, more than 10 ticks take at least 550 ms of event processing. A wait
    // that blocked the thread would leave the count near zero.
    EXPECT_GT(ticks, 10); // timers kept firing during both waits
}

} // namespace

TEST_F(WebServiceClientTest, AReplyPastABoundGivesNoRowsAndNamesTheBound)
{
    // Valid entries before an item nested deeper than a reply may be: the whole reply
    // is refused, as a whole-document read refused it, and the log says why.
    server.useFixture(QStringLiteral("getCalibFileList"), QStringLiteral("calib_hostile_deep.xml"));
    // Has to be in place before the query, because the refusal is logged while the reply is being
    // read.
    platform::log::Capture capture;
    WebServiceClient client;
    const auto rows = client.getCalibFileList(kHost);
    // Seen from the caller, a refused reply is an empty list like a failed status, not a missing
    // value. Only the log tells the two apart, which is why the text of the line is checked as
    // well.
    ASSERT_TRUE(rows);
    EXPECT_TRUE(rows->isEmpty());
    EXPECT_TRUE(capture.contains(
        QStringLiteral("### PrintService reply refused (getCalibFileListResponse): nested deeper than 256 levels")))
        << capture.lines().join(u'\n').toStdString();
}
