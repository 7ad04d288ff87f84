// The AppleTalk tool wrapper against the Papwick stand-in in a bundle of the
// test's own: every command line and its answer, failing runs, answers that are
// no answer, a tool that may not run, and a tool that never ends.

#include "PapwickStandIn.h"

#include "Common/DestinationInfo.h"
#include "Lobwire/PapwickWrapper.h"
#include "platform/SystemLog.h"

#include <functional>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

const QString kType = QStringLiteral("LaserWriter");
const QString kZone = QStringLiteral("Tokyo");

QVariantMap printer(const QString &object, const QString &zone, int iotType, int iotSubType, const QString &host,
                    const QString &status)
{
    return {{QStringLiteral("nbpObject"), object},      {QStringLiteral("nbpType"), kType},
            {QStringLiteral("nbpZone"), zone},          {QStringLiteral("iotType"), iotType},
            {QStringLiteral("iotSubType"), iotSubType}, {QStringLiteral("hostName"), host},
            {QStringLiteral("papstatus"), status}};
}

// Two printers are in Tokyo and one in Osaka, so a Tokyo lookup that ignored the zone would show.
// Back Room has a type with the top bit set, and Elsewhere answers "Idle" with a capital, to reach
// those two cases.
QVariantMap table()
{
    return {{QStringLiteral("myZone"), kZone},
            {QStringLiteral("printers"),
             QVariantList{printer(QStringLiteral("Front Desk"), kZone, 4, 2, QStringLiteral("desk.local"),
                                  QStringLiteral("status: idle\n")),
                          printer(QStringLiteral("Back Room"), kZone, 0x8001, 7, QStringLiteral("back.local"),
                                  QStringLiteral("status: busy; printing\n")),
                          printer(QStringLiteral("Elsewhere"), QStringLiteral("Osaka"), 1, 1,
                                  QStringLiteral("osaka.local"), QStringLiteral("status: Idle\n"))}}};
}

// The destination a per-printer call is asked about; object and zone must match an entry of
// table() for the tool to have an answer.
DestinationInfo node(const QString &object, const QString &zone = kZone)
{
    DestinationInfo info;
    info.setNbpObject(object);
    info.setNbpType(kType);
    info.setNbpZone(zone);
    return info;
}

// The command line expected for a call on one printer: the command first, then object, type and
// zone, in the order the wrapper must keep.
QStringList nodeArgv(const QString &command, const QString &object, const QString &zone = kZone)
{
    return {command, QStringLiteral("-o"), object, QStringLiteral("-t"), kType, QStringLiteral("-z"), zone};
}

// Reduces lookup records to their object names, in the order found, so that a whole lookup
// compares as one value.
QVariant lookupObjects(const QList<QVariantMap> &records)
{
    QStringList objects;
    for (const QVariantMap &record : records)
        objects << record.value(QStringLiteral("nbpObject")).toString();
    return objects;
}

/// One wrapper call: what it answers, as a comparable value.
struct Call
{
    const char *name;
    // The call is stored, not made, so that it runs against the tool the test has set up by then.
    std::function<QVariant()> run;
    QStringList argv; ///< the command line the tool receives
    QVariant answer;  ///< with the table's answer
    QVariant failed;  ///< when the tool exits with a status other than 0
};

// The status is turned into an int so that a QVariant can hold and compare it like the other
// answers.
QVariant papStatus(PapwickWrapper::PapStatus status)
{
    return int(status);
}

// Built once and shared, as the lambdas keep no state of a test. Device types are expected as type
// and subtype in one number: 4 and 2 give 4 * 65536 + 2 = 262146, while 0x8001 and 7 set the sign
// bit and come back negative with the bits unchanged. The fallbacks differ by call: an empty list,
// "*", 0, no host name or Failed.
const std::vector<Call> &calls()
{
    static const std::vector<Call> all{
        {"lookup every printer of a zone",
         [] { return lookupObjects(PapwickWrapper::nbpLookup(QStringLiteral("="), kType, kZone, 100)); },
         {QStringLiteral("--nbp_lookup"), QStringLiteral("-o"), QStringLiteral("="), QStringLiteral("-t"), kType,
          QStringLiteral("-z"), kZone, QStringLiteral("-x"), QStringLiteral("100")},
         QStringList{QStringLiteral("Front Desk"), QStringLiteral("Back Room")},
         QStringList{}},
        {"lookup at most one",
         [] { return lookupObjects(PapwickWrapper::nbpLookup(QStringLiteral("="), kType, QStringLiteral("*"), 1)); },
         {QStringLiteral("--nbp_lookup"), QStringLiteral("-o"), QStringLiteral("="), QStringLiteral("-t"), kType,
          QStringLiteral("-z"), QStringLiteral("*"), QStringLiteral("-x"), QStringLiteral("1")},
         QStringList{QStringLiteral("Front Desk")},
         QStringList{}},
        {"my zone",
         [] { return QVariant(PapwickWrapper::myZone()); },
         {QStringLiteral("--myzone")},
         kZone,
         QStringLiteral("*")},
        {"device type", [] { return QVariant(PapwickWrapper::getIotTypeForNode(node(QStringLiteral("Front Desk")))); },
         nodeArgv(QStringLiteral("--iottype"), QStringLiteral("Front Desk")), (4 << 16) | 2, 0},
        {"device type with the top bit set keeps its bits",
         [] { return QVariant(PapwickWrapper::getIotTypeForNode(node(QStringLiteral("Back Room")))); },
         nodeArgv(QStringLiteral("--iottype"), QStringLiteral("Back Room")), qint32(0x80010007u), 0},
        {"host name",
         [] {
             // A missing host name becomes "<nil>", so it cannot be taken for an empty answer.
             return QVariant(PapwickWrapper::getHostNameForNode(node(QStringLiteral("Front Desk")))
                                 .value_or(QStringLiteral("<nil>")));
         },
         nodeArgv(QStringLiteral("--hostname"), QStringLiteral("Front Desk")),
         QStringLiteral("hostName=desk.local iotType=4 iotSubType=2\n"), QStringLiteral("<nil>")},
        {"status idle", [] { return papStatus(PapwickWrapper::papStatusForNode(node(QStringLiteral("Front Desk")))); },
         nodeArgv(QStringLiteral("--papstatus"), QStringLiteral("Front Desk")),
         papStatus(PapwickWrapper::PapStatus::Idle), papStatus(PapwickWrapper::PapStatus::Failed)},
        {"status Idle in capitals",
         [] {
             return papStatus(
                 PapwickWrapper::papStatusForNode(node(QStringLiteral("Elsewhere"), QStringLiteral("Osaka"))));
         },
         nodeArgv(QStringLiteral("--papstatus"), QStringLiteral("Elsewhere"), QStringLiteral("Osaka")),
         papStatus(PapwickWrapper::PapStatus::Idle), papStatus(PapwickWrapper::PapStatus::Failed)},
        {"status busy", [] { return papStatus(PapwickWrapper::papStatusForNode(node(QStringLiteral("Back Room")))); },
         nodeArgv(QStringLiteral("--papstatus"), QStringLiteral("Back Room")),
         papStatus(PapwickWrapper::PapStatus::Busy), papStatus(PapwickWrapper::PapStatus::Failed)},
    };
    return all;
}

class PapwickWrapperTest : public ::testing::Test
{
protected:
    // The limit is set by a static call and outlives the test object; without this, the 300 ms of
    // one test would also cut off runs in the tests after it.
    void TearDown() override { PapwickWrapper::setRunLimit(0ms); }
};

TEST_F(PapwickWrapperTest, EveryCommandLineReachesTheToolAndItsAnswerIsRead)
{
    PapwickStandIn tool(QStringLiteral("commands"));
    tool.setScript(table());
    for (const Call &call : calls()) {
        SCOPED_TRACE(call.name);
        // Clearing the log before each call makes the count of one run below belong to this call
        // alone.
        tool.clearLog();
        EXPECT_EQ(call.run(), call.answer);
        // Fatal, because first() on an empty list is not allowed.
        ASSERT_EQ(tool.runs().size(), 1);
        EXPECT_EQ(tool.runs().first(), call.argv);
    }
}

TEST_F(PapwickWrapperTest, LookupsRunOnWorkerThreadsWithoutAnEventLoop)
{
    PapwickStandIn tool(QStringLiteral("threads"));
    tool.setScript(table());
    // Each thread writes only its own element, and both are read after the joins, so no lock is
    // needed.
    QVariant found[2];
    std::thread first(
        [&] { found[0] = lookupObjects(PapwickWrapper::nbpLookup(QStringLiteral("="), kType, kZone, 100)); });
    std::thread second([&] { found[1] = QVariant(PapwickWrapper::myZone()); });
    first.join();
    second.join();
    EXPECT_EQ(found[0], QVariant(QStringList{QStringLiteral("Front Desk"), QStringLiteral("Back Room")}));
    EXPECT_EQ(found[1], QVariant(kZone));
    EXPECT_EQ(tool.runs().size(), 2);
    // Both runs were reaped by the threads that started them, with no event loop to do it later.
    EXPECT_EQ(PapwickStandIn::childProcesses(), QStringList());
}

TEST_F(PapwickWrapperTest, AnExitStatusOtherThanZeroGivesTheFallbackAndIsLogged)
{
    PapwickStandIn tool(QStringLiteral("exit-status"));
    QVariantMap script = table();
    QVariantMap exits;
    // Keyed by command, so calls that share one, such as the two lookups, set the same entry
    // again. The tool still has its table, but each run ends with status 3.
    for (const Call &call : calls())
        exits.insert(call.argv.first(), 3);
    script.insert(QStringLiteral("exit"), exits);
    tool.setScript(script);
    for (const Call &call : calls()) {
        SCOPED_TRACE(call.name);
        // A new capture for each call, so an error line from an earlier one cannot satisfy the
        // check.
        platform::log::Capture log;
        EXPECT_EQ(call.run(), call.failed);
        if (call.argv.first() != QStringLiteral("--papstatus")) { // the job task's status poll logs nothing
            EXPECT_TRUE(log.contains(QStringLiteral("### ## Error=3 from ") + tool.toolPath()))
                << log.lines().join('\n').toStdString();
        }
    }
}

TEST_F(PapwickWrapperTest, ALookupAnswerThatIsNoArrayOfDictionariesGivesNothingElse)
{
    PapwickStandIn tool(QStringLiteral("lookup-answers"));
    const QString header = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">");
    // Only a complete array counts, and only its dictionaries are taken. The cut-off array gives
    // nothing although its first dictionary is whole; in the last case the string A and the number
    // 3 are passed over and B remains.
    const struct
    {
        const char *name;
        QString output;
        QStringList objects;
    } cases[] = {
        {"not a property list", QStringLiteral("nbp: no such zone\n"), {}},
        {"empty", QString(), {}},
        {"a dictionary, not an array",
         header + QStringLiteral("<dict><key>nbpObject</key><string>A</string></dict></plist>"),
         {}},
        {"a cut-off array", header + QStringLiteral("<array><dict><key>nbpObject</key><string>A</string>"), {}},
        {"other items are skipped",
         header
             + QStringLiteral("<array><string>A</string><dict><key>nbpObject</key><string>B</string></dict>"
                              "<integer>3</integer></array></plist>"),
         {QStringLiteral("B")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The scripted output replaces the tool's own answer to the lookup, so the text reaches
        // the wrapper as written here.
        tool.setScript({{QStringLiteral("output"), QVariantMap{{QStringLiteral("--nbp_lookup"), c.output}}}});
        EXPECT_EQ(lookupObjects(PapwickWrapper::nbpLookup(QStringLiteral("="), kType, kZone, 10)), QVariant(c.objects));
    }
}

TEST_F(PapwickWrapperTest, AToolThatDiesMidAnswerGivesNothing)
{
    PapwickStandIn tool(QStringLiteral("dies"));
    QVariantMap script = table();
    script.insert(QStringLiteral("die"),
                  QVariantMap{{QStringLiteral("--nbp_lookup"), 120}, {QStringLiteral("--myzone"), 2}});
    tool.setScript(script);
    platform::log::Capture log;
    // What arrived before the tool died is thrown away; a caller never gets part of a list.
    EXPECT_TRUE(PapwickWrapper::nbpLookup(QStringLiteral("="), kType, kZone, 100).isEmpty());
    EXPECT_EQ(PapwickWrapper::myZone(), QStringLiteral("*"));
    // One line for each of the two runs. A tool that dies is logged as -1, unlike an exit status,
    // which is logged as its own number.
    EXPECT_EQ(log.lines().count(QStringLiteral("### ## Error=-1 from ") + tool.toolPath()), 2);
}

TEST_F(PapwickWrapperTest, AToolThatMayNotRunIsRefusedAndNeverStarted)
{
    // The owner case needs root to change the owner, so both its step and its expected reason
    // depend on this.
    const bool root = ::geteuid() == 0;
    // Each case breaks one condition. Of the modes, 0644 takes away the execute bits, 0775 lets
    // the group write and 0757 lets everyone else write; the folder case leaves the tool alone and
    // opens the folder around it.
    const struct
    {
        const char *name;
        std::function<void(const PapwickStandIn &)> spoil;
        const char *reason;
    } cases[] = {
        {"missing", [](const PapwickStandIn &t) { QFile::remove(t.toolPath()); }, "does not exist"},
        {"not executable", [](const PapwickStandIn &t) { ::chmod(QFile::encodeName(t.toolPath()).constData(), 0644); },
         "not a regular executable file"},
        {"a folder",
         [](const PapwickStandIn &t) {
             // The file has to go first, since a folder cannot be made under a name in use.
             QFile::remove(t.toolPath());
             QDir().mkdir(t.toolPath());
         },
         "not a regular executable file"},
        {"a symbolic link",
         [](const PapwickStandIn &t) {
             // The link leads to the same tool under a new name, so what is refused is the link
             // and not its target.
             QFile::rename(t.toolPath(), t.toolPath() + QStringLiteral(".real"));
             QFile::link(t.toolPath() + QStringLiteral(".real"), t.toolPath());
         },
         "symbolic link"},
        {"writable by the group",
         [](const PapwickStandIn &t) { ::chmod(QFile::encodeName(t.toolPath()).constData(), 0775); },
         "writable by other users"},
        {"writable by others",
         [](const PapwickStandIn &t) { ::chmod(QFile::encodeName(t.toolPath()).constData(), 0757); },
         "writable by other users"},
        {"its folder writable by others",
         [](const PapwickStandIn &t) { ::chmod(QFile::encodeName(t.resources()).constData(), 0777); },
         "writable by other users"},
        {"owned by another user",
         [root](const PapwickStandIn &t) {
             if (root) // only root can give a file away; others see the same refusal as above
                 (void)::chown(QFile::encodeName(t.toolPath()).constData(), 65534, 65534);
             else
                 ::chmod(QFile::encodeName(t.toolPath()).constData(), 0757);
         },
         root ? "is owned by user 65534" : "writable by other users"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PapwickStandIn tool(QStringLiteral("refused"));
        tool.setScript(table());
        // Comes after setScript(), as the step may remove, rename or lock the tool.
        c.spoil(tool);
        platform::log::Capture log;
        EXPECT_EQ(PapwickWrapper::myZone(), QStringLiteral("*"));
        EXPECT_EQ(PapwickWrapper::papStatusForNode(node(QStringLiteral("Front Desk"))),
                  PapwickWrapper::PapStatus::Failed);
        // One refusal for each of the two calls. The status call logs it too, although it stays
        // silent about a failing exit status.
        EXPECT_EQ(log.lines().count(), 2);
        EXPECT_TRUE(log.containsPart(QStringLiteral("### ## Papwick refused: ")))
            << log.lines().join('\n').toStdString();
        EXPECT_TRUE(log.containsPart(QString::fromLatin1(c.reason))) << log.lines().join('\n').toStdString();
        EXPECT_TRUE(tool.runs().isEmpty());
    }
}

TEST_F(PapwickWrapperTest, AToolThatNeverEndsIsKilledAtTheLimit)
{
    PapwickStandIn tool(QStringLiteral("hangs"));
    QVariantMap script = table();
    // Only these two commands hang, one for each way of reporting failure: the fallback zone "*"
    // and the Failed status.
    script.insert(QStringLiteral("hang"), QStringList{QStringLiteral("--myzone"), QStringLiteral("--papstatus")});
    tool.setScript(script);
    PapwickWrapper::setRunLimit(300ms);
    platform::log::Capture log;
    EXPECT_EQ(PapwickWrapper::myZone(), QStringLiteral("*"));
    // A run over the limit logs two lines: first that it was killed, then the general error with
    // -1 in place of an exit status.
    EXPECT_TRUE(log.contains(QStringLiteral("### ## %1 did not end within 300 ms: killed").arg(tool.toolPath())));
    EXPECT_TRUE(log.contains(QStringLiteral("### ## Error=-1 from ") + tool.toolPath()));
    // Killed and reaped before the call returns, whether it had begun to hang or not.
    EXPECT_EQ(PapwickStandIn::childProcesses(), QStringList());

    // The limit is still 300 ms, so the status call is cut off in the same way.
    EXPECT_EQ(PapwickWrapper::papStatusForNode(node(QStringLiteral("Front Desk"))), PapwickWrapper::PapStatus::Failed);
    EXPECT_EQ(PapwickStandIn::childProcesses(), QStringList());
}

TEST_F(PapwickWrapperTest, RunsOfOtherProgramsFollowTheSameRules)
{
    // printf turns the octal \303\274 into the two UTF-8 bytes of ü, so the text must come back
    // decoded. The byte \377 occurs in no UTF-8 text, so that output counts as no answer. The
    // argument with $(id) returns letter for letter, which a shell would have replaced with the
    // output of id.
    const struct
    {
        const char *name;
        QString program;
        QStringList arguments;
        QVariant output;
        QString logged;
    } cases[] = {
        {"UTF-8 output",
         QStringLiteral("/usr/bin/printf"),
         {QStringLiteral("z\\303\\274rich\\n")},
         QStringLiteral("z\u00fcrich\n"),
         QString()},
        {"output that is not UTF-8",
         QStringLiteral("/usr/bin/printf"),
         {QStringLiteral("\\377")},
         QVariant(),
         QStringLiteral("### ## the output of /usr/bin/printf is not UTF-8")},
        {"arguments are never read by a shell",
         QStringLiteral("/usr/bin/printf"),
         {QStringLiteral("%s"), QStringLiteral("$(id); `id`")},
         QStringLiteral("$(id); `id`"),
         QString()},
        {"a program that cannot start",
         QStringLiteral("/nonexistent/atlookup"),
         {},
         QVariant(),
         QStringLiteral("### ## Error=-1 from /nonexistent/atlookup")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        platform::log::Capture log;
        const std::optional<QString> output = PapwickWrapper::executeCommand(c.program, c.arguments);
        // No output becomes an invalid QVariant, which keeps a failed run apart from one that
        // printed nothing.
        EXPECT_EQ(output ? QVariant(*output) : QVariant(), c.output);
        // A case without an expected line is not checked for an empty log.
        if (!c.logged.isEmpty()) {
            EXPECT_TRUE(log.contains(c.logged)) << log.lines().join('\n').toStdString();
        }
    }
    // Runs only where the program is absent, because with it present the zones would depend on the
    // machine's network. Without it the list falls back to "*", as for any missing answer.
    if (!QFileInfo::exists(PapwickWrapper::kAtlookupPath)) {
        platform::log::Capture log;
        EXPECT_EQ(PapwickWrapper::zoneList(), QStringList{QStringLiteral("*")});
        EXPECT_TRUE(log.containsPart(QStringLiteral("### ## Exception: ")));
    }
}

} // namespace
