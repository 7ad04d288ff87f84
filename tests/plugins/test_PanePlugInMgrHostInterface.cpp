// Plug-in host interface: the print server's resource lists a pane asks for (from
// the resource service's stand-in, from a server that does not answer, without a
// destination), option values through the rule engine, PPD and bundle texts.

#include "PlugInTestApp.h"
#include "printservice/SoapStandIn.h"

#include "platform/Bundle.h"

#include <QRegularExpression>
#include <QTimer>
#include <functional>

using lobpress::plugins::PanePlugInMgr;

namespace {

// The loopback address: the queries stay on this machine, where they meet either the SoapStandIn a
// test has started or a port with no listener.
const QString kServer = QStringLiteral("127.0.0.1");

// One row per list query of the host. The table lets the same checks run over the whole set, so a
// new query gets them by adding a row.
struct ListQuery
{
    // Shown in failure messages to tell which row failed, since the loops share their assertions.
    const char *name;
    // The host is an argument and not captured, so one table serves hosts with and without a
    // destination. The optional keeps two answers apart: no value when there is no destination, an
    // empty list when the server gave nothing.
    std::function<std::optional<ResourceRows>(PanePlugInMgr &)> list;
    // Looked for as plain text in the request body, so the spelling and case must match what the
    // client sends.
    const char *operation;
    int resourceType; // GetJobResourceList's type; 0 for the other queries
};

// Built on the first call and then shared by reference. The rows hold no state of a test, so
// walking the table twice, as the test without a server does, is fine.
const QList<ListQuery> &allLists()
{
    using M = PanePlugInMgr;
    static const QList<ListQuery> lists{
        {"calibration files", [](M &m) { return m.getCalibFileList(); }, "getCalibFileList", 0},
        {"device links", [](M &m) { return m.getDeviceLinkFileList(); }, "getDeviceLinkFileList", 0},
        {"user TRC profiles", [](M &m) { return m.getUserTrcProfileList(); }, "getUserTrcProfileList", 0},
        {"density profiles", [](M &m) { return m.getDensityAdjustProfileList(); }, "getDensityAdjustProfileList", 0},
        {"fonts", [](M &m) { return m.getFontList(); }, "getFontList", 0},
        {"imposition", [](M &m) { return m.getImpositionFileList(); }, "GetJobResourceList", 2},
        {"normalizer", [](M &m) { return m.getNormalizerFileList(); }, "GetJobResourceList", 3},
        {"trapping", [](M &m) { return m.getTrappingFileList(); }, "GetJobResourceList", 4},
        {"watermark", [](M &m) { return m.getWaterMarkFileList(); }, "GetJobResourceList", 6},
        {"form", [](M &m) { return m.getFormFileList(); }, "GetJobResourceList", 9},
        {"pagination", [](M &m) { return m.getPagenationFileList(); }, "GetJobResourceList", 14},
        {"custom note", [](M &m) { return m.getCustomNoteFileList(); }, "GetJobResourceList", 15},
        {"note", [](M &m) { return m.getNoteFileList(); }, "GetJobResourceList", 16},
        {"finishing devices", [](M &m) { return m.getPrePostDeviceList(); }, "getPrePostDeviceList", 0},
        {"job folders", [](M &m) { return m.getJobFolderList(); }, "getJobFolderList", 0},
        {"devices", [](M &m) { return m.getDeviceList(); }, "getPrePostDeviceList",
         0}, // the same operation, read another way
        {"feeders", [](M &m) { return m.getFeederInfoList(); }, "getFeederInfoList", 0},
        {"stackers", [](M &m) { return m.getStackerInfoList(); }, "getStackerInfoList", 0},
    };
    return lists;
}

class PanePlugInMgrServerLists : public ::testing::Test
{
protected:
    // GoogleTest makes a new fixture object for each test, so no test sees the application folder
    // of another.
    PlugInTestApp app;
};

// Checks each query by what went over the wire as well as by its rows: one request, the right
// operation and, where several lists share an operation, the right type number.
TEST_F(PanePlugInMgrServerLists, EachListComesFromTheCurrentDestinationsServer)
{
    SoapStandIn server;
    PanePlugInMgr host(app.environment(kServer));
    for (const ListQuery &q : allLists()) {
        SCOPED_TRACE(q.name);
        // Emptied for each row of the table, so the count of one below speaks for this query alone
        // and not for the ones before it.
        server.clearRequests();
        const std::optional<ResourceRows> rows = q.list(host);
        // Fatal, because the next line dereferences the optional.
        ASSERT_TRUE(rows.has_value());
        EXPECT_FALSE(rows->isEmpty()) << "the stand-in lists something for every query";
        const QList<QJsonObject> requests = server.requests();
        // Fatal as well: first() must not be called on an empty list. The exact count also shows
        // that a query neither repeats its request nor asks for something else on the side.
        ASSERT_EQ(requests.size(), 1);
        const QString body = requests.first().value(QStringLiteral("body")).toString();
        EXPECT_TRUE(body.contains(QString::fromLatin1(q.operation))) << body.toStdString();
        // The queries with a type all send GetJobResourceList, so the operation name alone could
        // not tell trapping (4) from watermark (6).
        if (q.resourceType) {
            // The opening tag may carry attributes, but the number must fill the element. For 6, a
            // body with <type>6</type> matches and one with <type>16</type> does not.
            const QRegularExpression type(QStringLiteral("<type[^>]*>%1</type>").arg(q.resourceType));
            EXPECT_TRUE(type.match(body).hasMatch()) << body.toStdString();
        }
    }
    // The rows reach the pane as the service client gives them in key order.
    WebServiceClient inKeyOrder;
    // The expected rows come from a second client asking the same server, so this compares the
    // host's column order with the client's key order and not with fixed text.
    inKeyOrder.setColumnOrder(ColumnOrder::Keys);
    EXPECT_EQ(host.getCalibFileList(), inKeyOrder.getCalibFileList(kServer));
}

TEST_F(PanePlugInMgrServerLists, RowsKeepThePromisedColumnsAndLeaveOutNamesNotFitToSendBack)
{
    SoapStandIn server;
    // Replaces the answers of three operations by fixtures whose pairs come in differing orders,
    // with unfit names or with the same display name twice.
    server.setControl({{"fixtures", QJsonObject{{"getCalibFileList", "calib_pair_orders.xml"},
                                                {"getDeviceLinkFileList", "devicelink_pair_orders.xml"},
                                                {"getFontList", "font_same_names.xml"}}}});
    PanePlugInMgr host(app.environment(kServer));
    // [file name, comment, update time] whatever order the server lists the pairs in;
    // an entry without a name keeps its place in the columns.
    EXPECT_EQ(host.getCalibFileList(), (ResourceRows{{"Calib_B.cal", "Uncoated stock", "2026-06-03 09:00"},
                                                     {"Calib_A.cal", "Coated stock", "2026-06-04 10:00"},
                                                     {"", "No name at all", "2026-06-05 11:00"}}));
    // Names with a TAB, a right-to-left override or past 255 characters are left
    // out, not altered; a comment, only shown, loses its override.
    EXPECT_EQ(host.getDeviceLinkFileList(), (ResourceRows{{"Press to proof", "Proof", "2026-06-01 08:00"},
                                                          {"None", "A profile of that name", "2026-06-02 08:00"},
                                                          {"Shown clean", "Rightto left", "2026-06-06 08:00"}}));
    // [display name, font name]: a display name is only shown, a font name goes back.
    EXPECT_EQ(host.getFontList(),
              (ResourceRows{
                  {"Helvetica", "Helvetica"}, {"Helvetica", "Helvetica-Narrow"}, {"GothicMB101", "GothicMB101-Bold"}}));
}

// Keeps apart two cases a pane must tell from each other: a destination whose server gives nothing
// is an empty list, while no destination is no list at all.
TEST_F(PanePlugInMgrServerLists, NoServerGivesEmptyListsAndNoDestinationNone)
{
    // Nothing listens on the service port: every list is empty, none is missing.
    WebServiceClient::setServicePortForTesting(testenv::freePort());
    PanePlugInMgr host(app.environment(kServer));
    for (const ListQuery &q : allLists()) {
        const std::optional<ResourceRows> rows = q.list(host);
        ASSERT_TRUE(rows.has_value()) << q.name;
        EXPECT_TRUE(rows->isEmpty()) << q.name;
    }
    // The port is set through a static function and so is not tied to the host above; it is put
    // back before the next part.
    WebServiceClient::setServicePortForTesting(0);

    // A null address means no destination. Here the lists must have no value, where the
    // unreachable server above gave empty ones.
    PanePlugInMgr alone(app.environment(QString()));
    EXPECT_TRUE(alone.destinationAddress().isNull());
    for (const ListQuery &q : allLists())
        EXPECT_FALSE(q.list(alone).has_value()) << q.name;
}

TEST_F(PanePlugInMgrServerLists, TheWindowKeepsBeingServedWhileAListIsOnItsWay)
{
    SoapStandIn server;
    // Holds the answer back, which leaves time for the event loop to run while the query is under
    // way.
    server.setControl({{"delay", 1.0}});
    PanePlugInMgr host(app.environment(kServer));
    bool listReturned = false;
    bool servedDuringQuery = false;
    // A zero timer fires only when events are processed. It can therefore set the flag to true
    // only if getFontList runs events while it waits; a call that blocked would leave it false.
    QTimer::singleShot(0, [&] { servedDuringQuery = !listReturned; });
    const auto rows = host.getFontList();
    listReturned = true;
    EXPECT_TRUE(servedDuringQuery);
    ASSERT_TRUE(rows.has_value());
    EXPECT_FALSE(rows->isEmpty());

    // A server that stops answering ends in an empty list at the client's time-out.
    WebServiceClient::setRequestTimeoutForTesting(1.0);
    // In this mode no answer comes, so the shortened time-out ends the query. The result is an
    // empty list, as with a refused connection, because the destination itself is still set.
    server.setControl({{"mode", "silent"}});
    const auto silent = host.getFontList();
    ASSERT_TRUE(silent.has_value());
    EXPECT_TRUE(silent->isEmpty());
}

// ------------------------------------------------------------ values and texts

class PanePlugInMgrHostInterfaceTest : public ::testing::Test
{
protected:
    // The order matters: the plug-in must be in the application folder before loadPlugIns looks
    // for it, and the pane can be fetched only after loading. A fatal failure here makes
    // GoogleTest skip the test body, so the tests use host and pane unchecked.
    void SetUp() override
    {
        app.addPlugIn(QStringLiteral("Plain"));
        host = std::make_unique<PanePlugInMgr>(app.environment());
        ASSERT_TRUE(host->loadPlugIns());
        pane = host->paneControllerOfBundleName(QStringLiteral("Plain"));
        ASSERT_NE(pane, nullptr);
    }

    // Members are destroyed in reverse order, so the host goes before the application folder it
    // was made for.
    PlugInTestApp app;
    std::unique_ptr<PanePlugInMgr> host;
    // Fetched from the host and never deleted here.
    lobpress::plugins::PanePlugInInterface *pane = nullptr;
};

TEST_F(PanePlugInMgrHostInterfaceTest, OptionValuesGoThroughTheRuleEngine)
{
    const QString keyword = QStringLiteral("PlainOption");
    // Loading a plug-in registers no controls, so the keyword has no value and the answer is null.
    EXPECT_TRUE(host->getStringValueFromKey(keyword).isNull()) << "nothing registered yet";
    // Building the pane's UI registers its control, from which the value Default is then read.
    host->buildPaneUi(pane, host->_bundleForPlugInWithName(QStringLiteral("Plain")));
    EXPECT_EQ(host->getStringValueFromKey(keyword), QStringLiteral("Default"));

    host->setStringValue(QStringLiteral("Changed"), keyword);
    EXPECT_EQ(host->getStringValueFromKey(keyword), QStringLiteral("Changed"));
    // No value in the answer means that no conflict arose; the new value is set all the same, as
    // the next check shows.
    EXPECT_EQ(host->setStringValueWithRestoreConfliction(QStringLiteral("Again"), keyword), std::nullopt)
        << "nothing conflicts";
    EXPECT_EQ(host->getStringValueFromKey(keyword), QStringLiteral("Again"));
    EXPECT_TRUE(host->validateBeforeChange(keyword, QStringLiteral("Other"), QString()));

    const QList<VKTLControl *> controls = pane->getListVKTLUI();
    // The search covers just the list passed in and matches by keyword; without a match the answer
    // is a null pointer.
    EXPECT_EQ(host->getVKTLUIOneControl(controls, keyword), controls.first());
    EXPECT_EQ(host->getVKTLUIOneControl(controls, QStringLiteral("Other")), nullptr);

    // Registering a control again keeps one registration.
    host->setVktlUiToVktlMgr(controls.first());
    // The dictionary holds a list of controls per keyword. buildPaneUi had already registered this
    // one, so a second entry would make the size 2.
    EXPECT_EQ(host->vktlMgr().getControlsDictionary().value(keyword).size(), 1);
}

TEST_F(PanePlugInMgrHostInterfaceTest, PpdAndBundleTexts)
{
    // Filled beforehand, so a text or a null found afterwards proves that getAlias wrote to both
    // outputs.
    QString main = QStringLiteral("unset"), option = QStringLiteral("unset");
    host->getAlias(&main, &option, QStringLiteral("PageSize"), QStringLiteral("A3"));
    EXPECT_EQ(main, QStringLiteral("Page Size"));
    EXPECT_EQ(option, QStringLiteral("A3"));
    host->getAlias(&main, &option, QString(), QStringLiteral("A3"));
    EXPECT_TRUE(main.isNull() && option.isNull()) << "no main keyword, no texts";
    // A missing option clears only the option text's side of the answer that is checked here; a
    // missing main keyword, above, clears both.
    host->getAlias(&main, &option, QStringLiteral("PageSize"), QString());
    EXPECT_TRUE(option.isNull());

    struct Exists
    {
        const char *main, *option;
        bool exists;
    };
    // QString::fromLatin1 turns a null pointer into a null string. With a null option the question
    // is whether the keyword exists at all; with a null keyword the answer is no, even for a known
    // paper size.
    const Exists exists[] = {
        {"PageSize", nullptr, true},      {"PageSize", "Letter", true}, {"PageSize", "B9", false},
        {"NoSuchOption", nullptr, false}, {nullptr, "A4", false},
    };
    for (const Exists &e : exists)
        EXPECT_EQ(host->isExistsInPpd(QString::fromLatin1(e.main), QString::fromLatin1(e.option)), e.exists)
            << (e.main ? e.main : "(none)") << " " << (e.option ? e.option : "(none)");

    const platform::Bundle *bundle = host->_bundleForPlugInWithName(QStringLiteral("Plain"));
    EXPECT_EQ(host->_localizedStringInPlugin(QStringLiteral("FixtureOption"), bundle),
              QStringLiteral("Fixture option"));
    // A key without a translation comes back as itself, while a missing bundle gives a null
    // string.
    EXPECT_EQ(host->_localizedStringInPlugin(QStringLiteral("Untranslated"), bundle), QStringLiteral("Untranslated"));
    EXPECT_TRUE(host->_localizedStringInPlugin(QStringLiteral("FixtureOption"), nullptr).isNull());
    // The PPD is asked first and the bundle second: PageSize gets its text from the PPD,
    // FixtureOption from the plug-in's strings.
    EXPECT_EQ(host->_mainAlias(QStringLiteral("PageSize"), bundle, pane), QStringLiteral("Page Size"));
    EXPECT_EQ(host->_mainAlias(QStringLiteral("FixtureOption"), bundle, pane), QStringLiteral("Fixture option"))
        << "the bundle speaks for what the PPD does not know";
}

TEST_F(PanePlugInMgrHostInterfaceTest, FixedAnswers)
{
    EXPECT_TRUE(host->getHostName().isNull());
    host->setHostName(QStringLiteral("press-01"));
    EXPECT_EQ(host->getHostName(), QStringLiteral("press-01"));
    EXPECT_FALSE(host->isForPDE());
    EXPECT_TRUE(host->resloveConflictAlertDuplex(QStringLiteral("a"), QStringLiteral("b"), 1).isEmpty());
    EXPECT_TRUE(host->_isEnable(1, 3, false, true, true));
    // The third argument is the one that decides here, in the same place as the server-settings
    // flag of gatherPrintOptionValues.
    EXPECT_FALSE(host->_isEnable(0, 3, true, false, false)) << "the server's own settings are used";
    // Carries a dependency on purpose, so that an expansion would show as a difference from the
    // input.
    const QVariantMap item{
        {QStringLiteral("bundleName"), QStringLiteral("Plain")},
        {QStringLiteral("dependency"), QVariantMap{{QStringLiteral("mainKeyword"), QStringLiteral("X")}}}};
    EXPECT_EQ(host->resolveItem(item), item);
    EXPECT_EQ(host->resolveItem(item, true), item) << "dependencies are never expanded";
    EXPECT_EQ(host->controlHost(), nullptr);
}

} // namespace
