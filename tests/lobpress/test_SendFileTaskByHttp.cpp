// The HTTP job task against the local print server (lighttpd + the CGI program):
// whole jobs arrive byte for byte with their option string, in segments at the
// right offsets; failures show their alert, drop the next jobs and send nothing
// more; documents that change while they travel fail their job.

#include "JobTestSupport.h"
#include "support/SpinUntil.h"
#include "Common/cgi/OVHTTPRequest.h"
#include "Lobpress/jobs/ProgressWinController.h"
#include "Lobpress/jobs/SendFileTaskByHttp.h"

#include "PrintServerFixture.h"
#include "platform/Alert.h"
#include "platform/Bundle.h"
#include "platform/SystemLog.h"
#include "Common/TextUtilities.h"
#include "Lobpress/jobs/taskInfo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <sys/stat.h>

// Stands outside the unnamed namespace because QStringList belongs to the global one, and gtest
// looks for PrintTo in the namespace of the argument.
inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << list.join(" ").toStdString();
}

namespace {

using jobtest::jobText;
using jobtest::login;
using jobtest::MessageLog;

constexpr int kWaitMs = 120000;
constexpr qint64 kMiB = 1 << 20;

// The generator is seeded with the size, so equal sizes give equal bytes in every run. It fills
// whole 32-bit words and the loop adds the rest: for 262154 bytes it writes 65538 words, and the
// loop sets the last two bytes to 8 and 9.
QByteArray patterned(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    auto *words = reinterpret_cast<quint32 *>(bytes.data());
    QRandomGenerator generator{quint32(size)};
    generator.fillRange(words, size / 4);
    for (qint64 i = size / 4 * 4; i < size; ++i)
        bytes[i] = char(i);
    return bytes;
}

// Runs the real controller and SendFileTaskByHttp against a local server that records each
// command. Tests set the server's rules and the segment size first, then call run, wait with
// finished, and compare what the server saw with the alerts and the window. The server is declared
// before the controller and so outlives it.
class HttpJobTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so a server that did not start is
        // reported once, with its own message.
        ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
        dir = testenv::freshDirectory(QStringLiteral("httpjob"));
        destination = DestinationInfo::create();
        // For an HTTP destination the zone field carries the server's address and the object field
        // the printer's name.
        destination->setNbpType(QStringLiteral("http"));
        destination->setNbpZone(server.address());
        destination->setNbpObject(QStringLiteral("LobpressPrinter"));
    }
    void TearDown() override
    {
        // The segment size and the read limits belong to their classes and would leak into the
        // next test. TearDown also runs after a failed assertion, so they are reset on that path
        // too.
        SendFileTaskByHttp::setSegmentSizeForTesting(0);
        OVHTTPRequest::resetDefaultReadLimits();
        for (const QString &path : created)
            QFile::remove(path);
    }

    QString writeDocument(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Remembered so that TearDown can delete it; some of these documents are tens of MiB
        // large.
        created << path;
        return path;
    }

    // The count of completions is not reset here. A test that calls run again must set it to 0
    // first, or finished would return on the old count.
    void run(const QStringList &paths)
    {
        for (const QString &path : paths)
            controller.addJobInfo(path, destination, QVariantMap(), false, false);
        controller.startJobs(&target, [this](ProgressWinController *) { ++completions; });
    }

    bool finished()
    {
        // The callback comes once for the whole queue, so one completion is expected for two paths
        // as well.
        return testenv::spinUntil([&] { return completions == 1; }, kWaitMs);
    }

    // The LP_IMAGE commands recorded up to this moment. Tests also poll it during a job to learn
    // that a segment has reached the server.
    QList<PrintServer::Command> images()
    {
        QList<PrintServer::Command> result;
        for (const auto &command : server.commands())
            if (command.command == QStringLiteral("LP_IMAGE"))
                result << command;
        return result;
    }

    PrintServer server;
    QString dir;
    QStringList created;
    DestinationInfoPtr destination;
    // Records each alert and gives the answers queued beforehand. The abort question counts as a
    // request too, so a cancelled job leaves one entry here.
    platform::ScriptedAlertPresenter alerts;
    ProgressWinController controller;
    QObject target;
    int completions = 0;
};

struct WholeJob
{
    const char *name;
    qint64 size;
    qint64 segment;        // 0: the default of 20 MiB
    QList<qint64> offsets; // expected X_FILEPOS of each LP_IMAGE
    QList<qint64> sizes;   // expected X_FILESIZE of each
};
void PrintTo(const WholeJob &c, std::ostream *os)
{
    *os << c.name;
}

class WholeJobTest : public HttpJobTest, public ::testing::WithParamInterface<WholeJob>
{};

// Compares the job at three levels: the order of the commands, the offset and length of each
// segment, and the document and options as the server put them together.
TEST_P(WholeJobTest, ArrivesByteForByteInSegmentsWithItsOptionString)
{
    const WholeJob &c = GetParam();
    SendFileTaskByHttp::setSegmentSizeForTesting(c.segment);
    // The ampersand would split the form field if the name were sent unencoded.
    server.setPrinters({QStringLiteral("queue&1")});
    destination->setNbpObject(QStringLiteral("queue&1"));
    const QByteArray document = patterned(c.size);
    run({writeDocument(QStringLiteral("doc one.bin"), document)});
    ASSERT_TRUE(finished());
    EXPECT_TRUE(alerts.requests().empty()) << alerts.requests().front().informativeText.toStdString();

    QStringList expectedCommands{"LP_ISSTART", "LP_START"};
    for (int i = 0; i < c.offsets.size(); ++i)
        expectedCommands << "LP_IMAGE";
    expectedCommands << "LP_END";
    EXPECT_EQ(server.commandNames(), expectedCommands);

    ASSERT_EQ(server.sessions().size(), 1);
    const int session = server.sessions().front();
    const auto sent = images();
    // Must hold before the loop, which uses the same index for the sent commands and the expected
    // lists.
    ASSERT_EQ(sent.size(), c.offsets.size());
    for (int i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].fields.value("X_SESSION").toInt(), session);
        EXPECT_EQ(sent[i].fields.value("X_FILEPOS").toLongLong(), c.offsets[i]) << "segment " << i;
        EXPECT_EQ(sent[i].fields.value("X_FILESIZE").toLongLong(), c.sizes[i]) << "segment " << i;
        // The declared size and the length of the data that arrived are checked separately, so a
        // wrong X_FILESIZE cannot hide behind a right body.
        EXPECT_EQ(sent[i].dataLength, c.sizes[i]) << "segment " << i;
    }
    EXPECT_TRUE(server.document(session) == document) << "the received document differs";
    // The space is still %20 after the server has decoded the form, because the value was encoded
    // once by itself before the form was.
    EXPECT_EQ(server.optionString(session), QStringLiteral("JJN=doc%20one.bin&JUN=") + login());
    EXPECT_EQ(server.printer(session), QStringLiteral("queue&1"));
    const auto start = server.commands().at(1);
    // The raw body shows both encodings. In the value, queue&1 becomes queue%261; the form
    // encoding then turns "%" into %25 and "=" into %3D, which gives X_PRINTER%3Dqueue%25261. The
    // text searched for is the start of that.
    EXPECT_TRUE(start.body.contains("X_PRINTER%3Dqueue%2526")) << start.body.toStdString();
    EXPECT_EQ(server.jobState(session), QStringLiteral("ended"));
    EXPECT_EQ(controller.windowState().progress, controller.windowState().progressMax);
}

// A segment shorter than the segment size ends the data. 45 MiB end with a segment of 5 MiB, but
// 40 MiB fill two segments of 20 MiB exactly and are followed by an empty one at offset 40 MiB. An
// empty document sends one empty segment at 0.
INSTANTIATE_TEST_SUITE_P(
    Sizes, WholeJobTest,
    ::testing::Values(WholeJob{"Empty", 0, 0, {0}, {0}},
                      WholeJob{"Exactly40MiB", 40 * kMiB, 0, {0, 20 * kMiB, 40 * kMiB}, {20 * kMiB, 20 * kMiB, 0}},
                      WholeJob{"Of45MiB", 45 * kMiB, 0, {0, 20 * kMiB, 40 * kMiB}, {20 * kMiB, 20 * kMiB, 5 * kMiB}},
                      WholeJob{"SmallSegments", 2 * 65536 + 100, 65536, {0, 65536, 131072}, {65536, 65536, 100}}),
    [](const auto &param) { return std::string(param.param.name); });

struct FailedJob
{
    const char *name;
    const char *command;   // the command that misbehaves
    QJsonObject rule;      // how it misbehaves
    // A key into the job texts, not the text itself; jobText looks it up for both the alert and
    // the log line.
    const char *reasonKey; // what the alert says
    // The complete list for the whole queue. A second LP_ISSTART would reveal that the next job
    // had been started.
    QStringList commands;  // what the server saw
};
void PrintTo(const FailedJob &c, std::ostream *os)
{
    *os << c.name;
}

class FailedJobTest : public HttpJobTest, public ::testing::WithParamInterface<FailedJob>
{};

TEST_P(FailedJobTest, ShowsItsAlertAndDropsTheNextJobs)
{
    const FailedJob &c = GetParam();
    // The document takes four full segments of this size, so an error at the second LP_IMAGE
    // leaves data that must not be sent.
    SendFileTaskByHttp::setSegmentSizeForTesting(65536);
    server.setRule(QString::fromLatin1(c.command), c.rule);
    const QString path = writeDocument(QStringLiteral("doc.bin"), patterned(4 * 65536));
    // Has to exist before the job starts in order to catch the lines it logs.
    platform::log::Capture log;
    run({path, path});
    ASSERT_TRUE(finished());

    ASSERT_EQ(alerts.requests().size(), 1u);
    EXPECT_TRUE(alerts.requests().front().informativeText.contains(jobText(c.reasonKey)))
        << alerts.requests().front().informativeText.toStdString();
    EXPECT_EQ(server.commandNames(), c.commands);
    const QString logged = QStringLiteral("\"Http Error\" \"%1\"").arg(jobText(c.reasonKey));
    // Only the start and the end of the line are fixed. The phase, which differs between the rows,
    // stands between them and is not compared.
    EXPECT_TRUE(std::any_of(log.lines().cbegin(), log.lines().cend(), [&](const QString &line) {
        return line.startsWith(QStringLiteral("### ## exception phase:")) && line.endsWith(logged);
    })) << log.lines().join('\n').toStdString();
    EXPECT_LT(controller.windowState().progress, controller.windowState().progressMax)
        << "a failed job does not end with a full bar";
}

// Most rows fail at the first command, so LP_ISSTART is all the server sees. In ErrorDuringData
// the rule lets one LP_IMAGE pass and refuses the second, which is why the command appears twice
// and nothing follows it.
INSTANTIATE_TEST_SUITE_P(
    Failures, FailedJobTest,
    ::testing::Values(
        FailedJob{
            "InvalidPrinter", "LP_ISSTART", {{"action", "invalid-printer"}}, "msgHttpInvalidPrinter", {"LP_ISSTART"}},
        FailedJob{
            "PrinterNotConnected", "LP_ISSTART", {{"action", "busy"}}, "msgCouldNotConnectToPrinter", {"LP_ISSTART"}},
        // Y_RESULT 0 without a Y_ISSTART of 0 or 1: nothing is sent, and the user is told.
        FailedJob{"CanStartMissing",
                  "LP_ISSTART",
                  {{"action", "raw"}, {"body", "Y_RESULT=0\n"}},
                  "msgHttpJobNotAccepted",
                  {"LP_ISSTART"}},
        FailedJob{"CanStartUnknown",
                  "LP_ISSTART",
                  {{"action", "raw"}, {"body", "Y_RESULT=0\nY_ISSTART=2\n"}},
                  "msgHttpJobNotAccepted",
                  {"LP_ISSTART"}},
        FailedJob{"ServerError", "LP_START", {{"action", "error"}}, "msgHttpServerError", {"LP_ISSTART", "LP_START"}},
        FailedJob{"HttpStatus500", "LP_ISSTART", {{"action", "status"}}, "msgHttpNetworkError", {"LP_ISSTART"}},
        // After an error while the data travels nothing more is sent.
        FailedJob{"ErrorDuringData",
                  "LP_IMAGE",
                  {{"action", "error"}, {"after", 1}},
                  "msgHttpServerError",
                  {"LP_ISSTART", "LP_START", "LP_IMAGE", "LP_IMAGE"}}),
    [](const auto &param) { return std::string(param.param.name); });

TEST_F(HttpJobTest, OptionsTravelInTheStartCommand)
{
    const QByteArray document = patterned(1000);
    // The job is added directly because run passes an empty option map.
    controller.addJobInfo(writeDocument(QStringLiteral("opts.bin"), document), destination,
                          QVariantMap{{"BlankPapersBackStockName", QStringLiteral("a&b c")},
                                      {"BlankPapersBackStockType", QStringLiteral("Property")}},
                          false, false);
    controller.startJobs(&target, [this](ProgressWinController *) { ++completions; });
    ASSERT_TRUE(finished());
    ASSERT_TRUE(alerts.requests().empty());
    // value(0) gives 0 when there is no session, so a job that never started fails the comparisons
    // instead of asserting inside Qt.
    const int session = server.sessions().value(0);
    EXPECT_TRUE(server.document(session) == document);
    // After the server's decoding of the whole form, each value is still encoded once.
    const QString options = server.optionString(session);
    // The ampersand within the name has to remain %26 here. Decoded, it would look like the
    // separator before the next option.
    EXPECT_TRUE(options.contains(QStringLiteral("BPB_STKNM=a%26b%20c&"))) << options.toStdString();
    // The type travels as a number: "Property" is sent as 1.
    EXPECT_TRUE(options.contains(QStringLiteral("BPB_STKTP=1&"))) << options.toStdString();
    EXPECT_TRUE(options.endsWith(QStringLiteral("JJN=opts.bin&JUN=") + login())) << options.toStdString();
}

// Runs the task without a controller. MessageLog takes the place of the queue, hands the task its
// job and notes each message as text, so captions and bar changes can be compared in exact order.
TEST_F(HttpJobTest, PhasesReportTheirCaptionsAndProgressInOrder)
{
    auto job = std::make_shared<taskInfo>();
    job->copyFromParam(writeDocument(QStringLiteral("doc.bin"), patterned(1000)), destination, QVariantMap(), false,
                       false);
    MessageLog queue;
    // The job must be in place before the thread starts, because the task gets it from the queue.
    queue.job = job;
    auto connection = TaskObject::startWorkThreadWithTag<SendFileTaskByHttp>(0, &queue);
    // "state 2" is the last message of the expected list, so once it is there the list is
    // complete.
    ASSERT_TRUE(testenv::spinUntil([&] { return queue.messages.contains(QStringLiteral("state 2")); }, 30000));
    connection.reset();

    // Caption 3 is the line of the window that names the current phase.
    const auto status = [](const char *key) { return QStringLiteral("caption 3 ") + jobText(key); };
    // For 1000 bytes the bar runs to 1010. The data brings it to 1000 and only the last phase adds
    // the remaining 10, so a job that fails or is cancelled after its last segment still stops
    // short of a full bar.
    const QStringList expected{
        // 0: the window
        "state 1", "caption 1 " + job->srcFilePath(), "caption 2 ", "caption 3 ", "progress 0", "max 101",
        "indeterminate 1", "animation 1",
        // 1: the document
        status("strJobStart"), "caption 0 " + jobText("strProgressWinTitleSuffix").replace("%@", server.address()),
        // 2: LP_ISSTART
        status("strExaminePAPStataus"),
        // 3: LP_START, then the bar measures the document
        status("strSendPrintOption"), "progress 0", "max 1010", "animation 0", "indeterminate 0",
        // 4: the one segment
        "progress 1000", "caption 2 " + SizeToString(1000) + "/" + SizeToString(1000) + jobText("strSentBytesSuffix"),
        // 5: LP_END
        "indeterminate 1", "animation 1", status("strAttemptQuitJob"),
        // 6, 7: close and end with a full bar
        status("strJobEnd"), "progress 1010", "state 2"};
    EXPECT_EQ(queue.messages, expected);
    EXPECT_EQ(server.commandNames(), (QStringList{"LP_ISSTART", "LP_START", "LP_IMAGE", "LP_END"}));
}

TEST_F(HttpJobTest, MissingDocumentSendsNothing)
{
    run({dir + QStringLiteral("/gone.pdf")});
    ASSERT_TRUE(finished());
    ASSERT_EQ(alerts.requests().size(), 1u);
    EXPECT_EQ(alerts.requests().front().messageText, jobText("File not found"));
    // The message names the file, so the user can tell which document of the queue was meant.
    EXPECT_TRUE(alerts.requests().front().informativeText.contains(QStringLiteral("gone.pdf")));
    EXPECT_TRUE(server.commands().isEmpty());
}

TEST_F(HttpJobTest, UnreachableServerIsANetworkError)
{
    // Replaces the fixture's server by a local port on which nothing is expected to listen, so the
    // connection itself fails.
    destination->setNbpZone(QStringLiteral("127.0.0.1:%1").arg(testenv::freePort()));
    run({writeDocument(QStringLiteral("doc.bin"), "data")});
    ASSERT_TRUE(finished());
    ASSERT_EQ(alerts.requests().size(), 1u);
    EXPECT_TRUE(alerts.requests().front().informativeText.contains(jobText("msgHttpNetworkError")));
}

TEST_F(HttpJobTest, ServerThatNeverAnswersIsATimeOut)
{
    // Set before the job starts, because the requests take these defaults. Without the short
    // limits the test would have to sit out the regular ones.
    OVHTTPRequest::setDefaultReadLimits({std::chrono::milliseconds(1500), std::chrono::milliseconds(1500)});
    server.setRule(QStringLiteral("LP_ISSTART"), {{"action", "silent"}, {"pause", 10}});
    run({writeDocument(QStringLiteral("doc.bin"), "data")});
    ASSERT_TRUE(finished());
    ASSERT_EQ(alerts.requests().size(), 1u);
    // A time-out has a title of its own, which sets it apart from the network error of an
    // unreachable server.
    EXPECT_EQ(alerts.requests().front().messageText, jobText("Time Error"));
    EXPECT_TRUE(alerts.requests().front().informativeText.contains(jobText("msgTimeOutError")));
}

// The file passes the checks made at the start, so the failure comes with the first read: after
// LP_START, but before any LP_IMAGE.
TEST_F(HttpJobTest, ReadErrorFailsTheJobAndSendsNothingMore)
{
    // Reading this process's memory file at offset 0 fails with EIO.
    run({QStringLiteral("/proc/self/mem")});
    ASSERT_TRUE(finished());
    ASSERT_EQ(alerts.requests().size(), 1u);
    EXPECT_EQ(alerts.requests().front().messageText, jobText("File read error"));
    EXPECT_EQ(server.commandNames(), (QStringList{"LP_ISSTART", "LP_START"}));
    // The session is neither ended nor cancelled, so the server still lists the job as started.
    EXPECT_EQ(server.jobState(server.sessions().value(0)), QStringLiteral("started"));
}

struct ChangedDocument
{
    const char *name;
    qint64 size;           // when the job starts
    // Applied with a resize while the server holds back its answer to the first segment.
    qint64 sizeAfterFirst; // once the first segment has been sent
    QStringList commands;  // what the server saw
};
void PrintTo(const ChangedDocument &c, std::ostream *os)
{
    *os << c.name;
}

class ChangedDocumentTest : public HttpJobTest, public ::testing::WithParamInterface<ChangedDocument>
{};

TEST_P(ChangedDocumentTest, TheLengthMeasuredAtTheStartIsTheJobs)
{
    // A document cut or grown while it travels is no document the server may print:
    // the job fails and the server's session is left without LP_END.
    const ChangedDocument &c = GetParam();
    SendFileTaskByHttp::setSegmentSizeForTesting(65536);
    // Holding the answer keeps the task waiting inside the first segment. Without it the job could
    // be over before the file is resized.
    server.setRule(QStringLiteral("LP_IMAGE"), {{"action", "ok"}, {"hold", "first-segment"}});
    const QString path = writeDocument(QStringLiteral("doc.bin"), patterned(c.size));
    run({path, path});
    ASSERT_TRUE(testenv::spinUntil([&] { return images().size() == 1; }, kWaitMs));
    QFile document(path);
    // Must come before the release, so that the task's next look at the file finds the new length.
    ASSERT_TRUE(document.resize(c.sizeAfterFirst));
    server.release(QStringLiteral("first-segment"));
    ASSERT_TRUE(finished());

    ASSERT_EQ(alerts.requests().size(), 1u);
    EXPECT_EQ(alerts.requests().front().messageText, jobText("File read error"));
    EXPECT_EQ(server.commandNames(), c.commands);
    EXPECT_EQ(server.sessions().size(), 1) << "the next job is dropped";
    EXPECT_EQ(server.jobState(server.sessions().value(0)), QStringLiteral("started"));
    EXPECT_LT(controller.windowState().progress, controller.windowState().progressMax);
}

// Each row fails at another point. Cut to nothing, the second segment has no bytes left to read.
// Cut from 131172 to 131122 bytes, the second segment is still whole and goes out, but the last
// one finds 50 bytes instead of 100. Grown to 196608 bytes, the last 100 bytes could be read, yet
// the length no longer matches the one measured at the start.
INSTANTIATE_TEST_SUITE_P(
    Documents, ChangedDocumentTest,
    ::testing::Values(
        ChangedDocument{"CutToNothing", 3 * 65536, 0, {"LP_ISSTART", "LP_START", "LP_IMAGE"}},
        ChangedDocument{
            "CutInTheLastSegment", 2 * 65536 + 100, 2 * 65536 + 50, {"LP_ISSTART", "LP_START", "LP_IMAGE", "LP_IMAGE"}},
        ChangedDocument{"Grown", 2 * 65536 + 100, 3 * 65536, {"LP_ISSTART", "LP_START", "LP_IMAGE", "LP_IMAGE"}}),
    [](const auto &param) { return std::string(param.param.name); });

// Each path would trap a plain open and read in its own way: a pipe without a writer blocks the
// open, /dev/zero never ends, and a directory has no bytes to read. All three must be turned down
// as not found before a request is made.
TEST_F(HttpJobTest, OnlyRegularFilesAreSentAndNoneBlocksTheWorker)
{
    const QString fifo = dir + QStringLiteral("/pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Listed for TearDown, since the pipe is not made by writeDocument.
    created << fifo;
    for (const QString &path : {fifo, QStringLiteral("/dev/zero"), dir}) {
        SCOPED_TRACE(path.toStdString());
        // The controller and the alerts are shared by the three rounds, so the count and the
        // recorded requests start afresh in each.
        completions = 0;
        alerts.clear();
        run({path});
        ASSERT_TRUE(testenv::spinUntil([&] { return completions == 1; }, 30000));
        ASSERT_EQ(alerts.requests().size(), 1u);
        EXPECT_EQ(alerts.requests().front().messageText, jobText("File not found"));
        EXPECT_TRUE(alerts.requests().front().informativeText.contains(path));
        // The server's record is not cleared between the rounds, so this also covers the paths
        // tried before.
        EXPECT_TRUE(server.commands().isEmpty());
    }
}

TEST_F(HttpJobTest, EmptyingTheQueueWhileSendingKeepsTheRunningJob)
{
    // The option window may close while a job travels; the job's record stays with
    // its task until the task has ended, and only the jobs not yet started go.
    SendFileTaskByHttp::setSegmentSizeForTesting(65536);
    // Keeps the first job in the middle of its data while the queue is emptied.
    server.setRule(QStringLiteral("LP_IMAGE"), {{"action", "ok"}, {"hold", "segment"}});
    const QByteArray document = patterned(4 * 65536 + 10);
    const QString path = writeDocument(QStringLiteral("doc.bin"), document);
    run({path, path});
    ASSERT_TRUE(testenv::spinUntil([&] { return images().size() == 1; }, kWaitMs));
    controller.freeAllJobs();
    // Of the two jobs only the running one is left.
    EXPECT_EQ(controller.jobList().size(), 1u);
    server.release(QStringLiteral("segment"));
    ASSERT_TRUE(finished());

    EXPECT_TRUE(alerts.requests().empty());
    ASSERT_EQ(server.sessions().size(), 1);
    // The document has four full segments and 10 more bytes. That it arrives whole shows that the
    // task still had its job's data after the queue was emptied.
    EXPECT_TRUE(server.document(server.sessions().front()) == document);
    EXPECT_EQ(server.jobState(server.sessions().front()), QStringLiteral("ended"));
    // Once the task has ended, the record of its job goes as well.
    EXPECT_TRUE(controller.jobList().empty());
}

TEST_F(HttpJobTest, EachJobLeavesOneLogLineWithItsResultAndNoSecret)
{
    destination->setHttpDestinationName(QStringLiteral("Press room"));
    destination->setIsUseProxy(false);
    destination->setUserName(QStringLiteral("alice"));
    destination->setPassword(QStringLiteral("s3cret-pw"));
    // The first place takes the result and the second the server's address. Document, destination
    // name and printer stay the same for both cases.
    const QString expected = QStringLiteral("job %1: document \"report 1.pdf\" to \"Press room\" (server %2, printer "
                                            "\"LobpressPrinter\")");
    const struct
    {
        const char *name;
        QJsonObject rule; // for LP_START; empty: the server's own answer
        const char *result;
    } cases[] = {
        {"sent", {}, "sent"},
        {"refused by the server", {{"action", "error"}}, "failed"},
    };
    const QString path = writeDocument(QStringLiteral("report 1.pdf"), patterned(1000));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Rules stay on the server until they are cleared, so one case's refusal would otherwise
        // reach the cases after it.
        server.clearRules();
        if (!c.rule.isEmpty())
            server.setRule(QStringLiteral("LP_START"), c.rule);
        completions = 0;
        // A new capture for each round keeps the lines of an earlier job out of the comparison.
        platform::log::Capture log;
        run({path});
        ASSERT_TRUE(finished());
        const QStringList jobLines = log.lines().filter(QRegularExpression(QStringLiteral("^job ")));
        // Comparing the whole filtered list checks the text and the number of lines at once: a
        // second line for the same job would fail. Both arguments go into one arg call, so a
        // percent sign in the first is not taken for a place to fill.
        EXPECT_EQ(jobLines, QStringList{expected.arg(QString::fromLatin1(c.result), server.address())})
            << log.lines().join(u'\n').toStdString();
        // Looks through all lines of the capture, not only the job line.
        EXPECT_FALSE(log.containsPart(QStringLiteral("s3cret-pw")));
    }
}

TEST_F(HttpJobTest, AbortWhileSendingCancelsTheSessionWithoutEnding)
{
    SendFileTaskByHttp::setSegmentSizeForTesting(65536);
    // 32 MiB in segments of 64 KiB make 512 requests, so after two of them plenty is left and the
    // abort falls among the data.
    run({writeDocument(QStringLiteral("doc.bin"), patterned(32 * kMiB))});
    ASSERT_TRUE(testenv::spinUntil([&] { return images().size() >= 2; }, kWaitMs));
    alerts.queueAnswer(platform::AlertFirstButtonReturn); // Abort
    controller.cancelButton();
    ASSERT_TRUE(finished());

    const QStringList names = server.commandNames();
    ASSERT_FALSE(names.isEmpty());
    // The cancel has to be the last command: no segment may follow it.
    EXPECT_EQ(names.last(), QStringLiteral("LP_CANCEL"));
    EXPECT_FALSE(names.contains(QStringLiteral("LP_END")));
    const int session = server.sessions().value(0);
    // LP_CANCEL must carry the number of the job's own session, or the server would not know which
    // job to drop.
    EXPECT_EQ(server.commands().last().fields.value("X_SESSION").toInt(), session);
    EXPECT_EQ(server.jobState(session), QStringLiteral("cancelled"));
    EXPECT_LT(controller.windowState().progress, controller.windowState().progressMax);
}

TEST_F(HttpJobTest, AbortAfterTheLastSegmentSendsNothingMore)
{
    // The abort arrives while the last segment travels: the task is then between the
    // data and LP_END, where a cancel sends neither LP_CANCEL nor LP_END.
    server.setRule(QStringLiteral("LP_IMAGE"), {{"action", "ok"}, {"hold", "segment"}});
    // 1000 bytes fit into one segment of the default size, so the held LP_IMAGE is also the last.
    run({writeDocument(QStringLiteral("doc.bin"), patterned(1000))});
    ASSERT_TRUE(testenv::spinUntil([&] { return images().size() == 1; }, kWaitMs));
    alerts.queueAnswer(platform::AlertFirstButtonReturn);
    controller.cancelButton();
    // Released only after the button was pressed, so the task finds the cancel when the segment's
    // answer arrives.
    server.release(QStringLiteral("segment"));
    ASSERT_TRUE(finished());
    EXPECT_EQ(server.commandNames(), (QStringList{"LP_ISSTART", "LP_START", "LP_IMAGE"}));
    // With neither LP_END nor LP_CANCEL sent, the server keeps the job as started.
    EXPECT_EQ(server.jobState(server.sessions().value(0)), QStringLiteral("started"));
    EXPECT_LT(controller.windowState().progress, controller.windowState().progressMax);
}

TEST_F(HttpJobTest, AbortBeforeTheFirstRequestSendsNothing)
{
    run({writeDocument(QStringLiteral("doc.bin"), "data")});
    // The visible window shows that the queue is running, so there is a job to abort.
    ASSERT_TRUE(testenv::spinUntil([&] { return controller.windowState().visible; }, kWaitMs));
    alerts.queueAnswer(platform::AlertFirstButtonReturn);
    controller.cancelButton();
    ASSERT_TRUE(finished());
    // No session has been opened at this point, so even LP_CANCEL would be one command too many.
    EXPECT_TRUE(server.commands().isEmpty());
}

} // namespace
