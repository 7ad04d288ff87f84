// The AppleTalk job task run by the job queue, against the Papwick stand-in: whole
// jobs reach the tool byte for byte in blocks of 4096 with the job's option string;
// a tool that refuses, dies or stops answering fails the job (alert, next jobs
// dropped, bar not filled) and never hangs it; a cancel aborts the session.

#include "JobTestSupport.h"
#include "../lobwire/PapwickStandIn.h"

#include "Common/DestinationInfo.h"
#include "Lobpress/jobs/ProgressWinController.h"
#include "Lobpress/jobs/SendFileTask.h"
#include "platform/Alert.h"
#include "platform/SystemLog.h"

#include <QDirIterator>
#include <QJsonDocument>
#include <QFile>
#include <QJsonObject>
#include <algorithm>
#include <iostream>
#include <gtest/gtest.h>

namespace {

using jobtest::jobText;
using jobtest::login;

// A ceiling for each wait, not a delay: a job that hangs ends in a failed assertion instead of a
// stuck test run.
constexpr int kWaitMs = 60000;
// Delays of 0.2, 5 and 10 s become 2, 50 and 100 ms.
constexpr double kDelayScale = 0.01;

const QString kObject = QStringLiteral("Front Desk");
const QString kType = QStringLiteral("LaserWriter");
const QString kZone = QStringLiteral("Tokyo");

// Since 31 is odd, any 256 neighbouring bytes within a block hold all 256 values. The i / 4096
// term shifts the pattern by one for each block: byte 0 is 0, byte 4096 is 1 and byte 8192 is 2,
// so swapped or repeated blocks show up in a comparison.
QByteArray patterned(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(i * 31 + i / 4096); // every byte value, line feeds among them
    return bytes;
}

/// The session as the stand-in recorded it: the command and count lines, and the
/// data blocks as "<n bytes>".
struct Session
{
    QStringList lines;
    // The raw contents of the blocks in order of arrival. In a whole job the first one is the
    // option string, so the document starts at index 1.
    QList<QByteArray> blocks;
};

// Runs a real ProgressWinController and SendFileTask against a scripted tool process. A test
// adjusts the script, calls run, waits with finished and then reads the alerts, the window state
// and the tool's log. Member order matters: the tool and the alert presenter are declared before
// the controller, so they are destroyed after it.
class PapJobTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SendFileTask::setDelayScaleForTesting(kDelayScale);
        // The stand-in's bundle is the main bundle while it lives: give it the real
        // bundle's resources (texts, convert table, server encoding).
        const QString resources = QStringLiteral(LOBPRESS_BUNDLE_DIR) + QStringLiteral("/Contents/Resources");
        QDirIterator it(resources, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString source = it.next();
            const QString copy = tool.resources() + source.mid(resources.size());
            QDir().mkpath(QFileInfo(copy).path());
            QFile::copy(source, copy);
        }
        // Info.plist sits beside the Resources folder, not in it, hence the step up.
        QFile::copy(QStringLiteral(LOBPRESS_BUNDLE_DIR) + QStringLiteral("/Contents/Info.plist"),
                    tool.resources() + QStringLiteral("/../Info.plist"));
        platform::Bundle::setMainBundlePath(QString());

        destination = DestinationInfo::create();
        destination->setNbpObject(kObject);
        destination->setNbpType(kType);
        destination->setNbpZone(kZone);
        // The default script knows one idle printer. A test that inserts the same key replaces
        // this entry; entries under other keys are added to it.
        script.insert(QStringLiteral("printers"), QVariantList{printer(QStringLiteral("status: idle\n"))});
        dir = testenv::freshDirectory(QStringLiteral("papjob-docs"));
        // Every destination of the main application counts as an HTTP one, so its
        // queue never picks this task by itself: the tests start it for each job.
        controller.setTaskStarterForTesting([](const taskInfo &, TaskController *queue) {
            return TaskObject::startWorkThreadWithTag<SendFileTask>(0, queue);
        });
    }
    // The delay scale belongs to the class and not to one task, so it would otherwise stay in
    // force for later tests in the same process.
    void TearDown() override { SendFileTask::setDelayScaleForTesting(0); }

    static QVariantMap printer(const QString &status)
    {
        return {{QStringLiteral("nbpObject"), kObject},
                {QStringLiteral("nbpType"), kType},
                {QStringLiteral("nbpZone"), kZone},
                {QStringLiteral("papstatus"), status}};
    }

    // The counter gives each document of a test its own name, starting with "doc 1.bin", which the
    // whole-job test expects to find in the option string. The file is closed when the function
    // returns, so its bytes are written out before a job opens it.
    QString writeDocument(const QByteArray &bytes)
    {
        const QString path = dir + QStringLiteral("/doc %1.bin").arg(++documents);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    void run(const QStringList &paths)
    {
        // The script is handed over only here, before the jobs start. A later change to the map
        // does not reach the tool.
        tool.setScript(script);
        for (const QString &path : paths)
            controller.addJobInfo(path, destination, QVariantMap(), false, false);
        // The callback counts the end of the whole queue, not of each job, and it captures the
        // fixture. Tests therefore wait for finished before they end.
        controller.startJobs(&target, [this](ProgressWinController *) { ++completions; });
    }

    bool finished()
    {
        // One completion is expected even when run was given two paths.
        return jobtest::waitFor([&] { return completions == 1; }, kWaitMs);
    }

    /// The interactive sessions the stand-in saw, in order.
    QList<Session> sessions() const
    {
        QList<Session> found;
        for (const QJsonObject &entry : tool.log()) {
            // An entry with argv marks a new run of the tool. Only an interactive run opens a
            // session; status questions add none, and lines seen before the first session are
            // ignored.
            if (entry.contains(QStringLiteral("argv"))) {
                if (entry.value(QStringLiteral("argv")).toArray().at(0).toString() == QStringLiteral("--interactive"))
                    found << Session{};
            } else if (!found.isEmpty() && entry.contains(QStringLiteral("line"))) {
                found.last().lines << entry.value(QStringLiteral("line")).toString();
            } else if (!found.isEmpty() && entry.contains(QStringLiteral("data"))) {
                // The log is JSON, so the arbitrary bytes of a block are stored in it as base64.
                const QByteArray block = QByteArray::fromBase64(
                    entry.value(QStringLiteral("data")).toString().toLatin1());
                found.last().blocks << block;
                // The size marker among the lines keeps the order of commands and data visible,
                // which the separate list of blocks cannot show.
                found.last().lines << QStringLiteral("<%1 bytes>").arg(block.size());
            }
        }
        return found;
    }

    // Counts runs of the tool, since each status question is a process of its own. value(0) gives
    // an empty string for an empty argument list where at(0) would assert.
    int statusQuestions() const
    {
        const QList<QStringList> runs = tool.runs();
        return int(std::count_if(runs.cbegin(), runs.cend(),
                                 [](const QStringList &argv) { return argv.value(0) == "--papstatus"; }));
    }

    bool barFull() const { return controller.windowState().progress == controller.windowState().progressMax; }

    PapwickStandIn tool{QStringLiteral("papjob")};
    QVariantMap script;
    DestinationInfoPtr destination;
    QString dir;
    int documents = 0;
    platform::ScriptedAlertPresenter alerts;
    ProgressWinController controller;
    QObject target;
    int completions = 0;
};

struct WholeJob
{
    const char *name;
    qsizetype size;
    // Sizes of the document's data blocks. The last one is always shorter than 4096, which may
    // mean a block of 0 bytes.
    QList<qsizetype> blocks;
};
// gtest finds this by the argument's type and prints the row's name in its messages instead of a
// dump of the struct's bytes.
void PrintTo(const WholeJob &c, std::ostream *os)
{
    *os << c.name;
}

class PapWholeJobTest : public PapJobTest, public ::testing::WithParamInterface<WholeJob>
{};

TEST_P(PapWholeJobTest, ReachesTheToolByteForByteInBlocks)
{
    const WholeJob &c = GetParam();
    const QByteArray document = patterned(c.size);
    run({writeDocument(document)});
    ASSERT_TRUE(finished());
    // The message after the check is evaluated only when the check fails, so front is not called
    // on an empty list.
    EXPECT_TRUE(alerts.requests().empty()) << alerts.requests().front().informativeText.toStdString();

    const QList<QStringList> runs = tool.runs();
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs.at(0), (QStringList{"--papstatus", "-o", kObject, "-t", kType, "-z", kZone}));
    EXPECT_EQ(runs.at(1), (QStringList{"--interactive", "-o", kObject, "-t", kType, "-z", kZone}));

    const QList<Session> seen = sessions();
    ASSERT_EQ(seen.size(), 1);
    // The document name travels with its space unencoded here. The string is converted to UTF-8
    // before it is measured, because the count line states bytes and not characters.
    const QByteArray options = QStringLiteral("JJN=doc 1.bin&JUN=%1").arg(login()).toUtf8();
    // Each count line precedes the data it measures. For 1000 bytes the document part reads
    // rawtag, 1000, rawdata, 1000, "<1000 bytes>", lasttag, close.
    QStringList expected{"connect",
                         "header",
                         "option",
                         QString::number(options.size()),
                         QStringLiteral("<%1 bytes>").arg(options.size()),
                         "rawtag",
                         QString::number(c.size)};
    for (qsizetype block : c.blocks)
        expected << "rawdata" << QString::number(block) << QStringLiteral("<%1 bytes>").arg(block);
    expected << "lasttag"
             << "close";
    EXPECT_EQ(seen.at(0).lines, expected);
    ASSERT_FALSE(seen.at(0).blocks.isEmpty());
    EXPECT_EQ(seen.at(0).blocks.first(), options);
    QByteArray received;
    // Starts at 1 to leave out the option string.
    for (qsizetype i = 1; i < seen.at(0).blocks.size(); ++i)
        received += seen.at(0).blocks.at(i);
    // Compared as a plain bool, so a difference does not print the whole document.
    EXPECT_TRUE(received == document) << "the document the tool received differs";
    EXPECT_TRUE(barFull());
}

// A block shorter than 4096 ends the data. 1000 bytes need one block and 20497 bytes need five
// full ones and 17 bytes, but 8192 bytes fill two blocks exactly and need an empty third. An empty
// document still sends one empty block.
INSTANTIATE_TEST_SUITE_P(Sizes, PapWholeJobTest,
                         ::testing::Values(WholeJob{"Empty", 0, {0}}, WholeJob{"OneBlock", 1000, {1000}},
                                           WholeJob{"ExactlyTwoBlocks", 8192, {4096, 4096, 0}},
                                           WholeJob{"ManyBlocks", 5 * 4096 + 17, {4096, 4096, 4096, 4096, 4096, 17}}),
                         [](const auto &param) { return std::string(param.param.name); });

struct FailedJob
{
    const char *name;
    QVariantMap rule;      // what the stand-in does wrong
    QStringList lastLines; // the session's last command lines
};
void PrintTo(const FailedJob &c, std::ostream *os)
{
    *os << c.name;
}

class PapFailedJobTest : public PapJobTest, public ::testing::WithParamInterface<FailedJob>
{};

TEST_P(PapFailedJobTest, FailsWithItsAlertAndDropsTheNextJobs)
{
    const FailedJob &c = GetParam();
    // The rule is laid over the default script, so the idle printer stays and the job gets past
    // the status question.
    for (auto it = c.rule.cbegin(); it != c.rule.cend(); ++it)
        script.insert(it.key(), it.value());
    const QString path = writeDocument(patterned(3 * 4096));
    // The same document is queued twice. The second job exists only to show that it never opens a
    // session.
    run({path, path});
    const bool done = finished();
    if (!done) // what the tool was told, to see where the job stopped

        for (const QJsonObject &entry : tool.log())
            std::cerr << QJsonDocument(entry).toJson(QJsonDocument::Compact).toStdString() << "\n";
    ASSERT_TRUE(done);

    ASSERT_EQ(alerts.requests().size(), 1u);
    EXPECT_TRUE(alerts.requests().front().informativeText.contains(jobText("msgPapJobFailed")))
        << alerts.requests().front().informativeText.toStdString();
    const QList<Session> seen = sessions();
    ASSERT_EQ(seen.size(), 1) << "the second job was dropped";
    QStringList commands;
    // Leaves out the counts, which start with a digit, and the block markers, which start with
    // "<". What remains are the command words.
    for (const QString &line : seen.at(0).lines)
        if (!line.front().isDigit() && !line.startsWith(u'<'))
            commands << line;
    // Only the tail is compared: a row with three last lines is checked against the last three
    // commands of the session.
    EXPECT_EQ(commands.mid(commands.size() - c.lastLines.size()), c.lastLines) << commands.join(' ').toStdString();
    // Rows that fail at the close list lasttag as expected. In the other rows its presence would
    // mean that the job went on after the failing step.
    EXPECT_FALSE(commands.contains(QStringLiteral("lasttag")) && !c.lastLines.contains(QStringLiteral("lasttag")));
    EXPECT_FALSE(barFull()) << "a failed job does not end with a full bar";
}

// The point of failure decides the ending. A refusal before the data is followed by close alone,
// while a refused or unanswered block gets cancel and then close. A tool that has died records
// nothing after the command that ended it.
INSTANTIATE_TEST_SUITE_P(
    Failures, PapFailedJobTest,
    ::testing::Values(
        // A refused block: the session is aborted as a cancel aborts it.
        FailedJob{"BlockRefused",
                  {{"replySequence", QVariantMap{{"rawdata", QVariantList{"OK\n", "NG\n"}}}}},
                  {"rawdata", "rawdata", "cancel", "close"}},
        FailedJob{"HeaderRefused", {{"replies", QVariantMap{{"header", "NG\n"}}}}, {"connect", "header", "close"}},
        FailedJob{"OptionRefused", {{"replies", QVariantMap{{"option", "NG\n"}}}}, {"header", "option", "close"}},
        FailedJob{"CloseRefused", {{"replies", QVariantMap{{"close", "NG\n"}}}}, {"lasttag", "close"}},
        // The close's reply cut short: the tool ended before it answered.
        FailedJob{"CloseCutShort", {{"dieAt", QStringList{"close"}}}, {"lasttag", "close"}},
        FailedJob{"ToolDiesMidJob", {{"dieAt", QStringList{"rawdata"}}}, {"rawtag", "rawdata"}},
        // The tool closes its output: the read ends there instead of waiting.
        FailedJob{"ToolStopsAnswering",
                  {{"closeOutputAt", QStringList{"rawdata"}}},
                  {"rawtag", "rawdata", "cancel", "close"}}),
    [](const auto &param) { return std::string(param.param.name); });

TEST_F(PapJobTest, BusyPrinterIsAskedAgainUntilTheUserAborts)
{
    // Replaces the idle printer of the default script.
    script.insert(QStringLiteral("printers"), QVariantList{printer(QStringLiteral("status: busy\n"))});
    run({writeDocument("data")});
    // Between two questions the window says why it waits.
    ASSERT_TRUE(jobtest::waitFor(
        [&] { return statusQuestions() >= 3 && controller.windowState().status == jobText("strPrinterIsBusy"); },
        kWaitMs));
    // The answer is queued before the button is pressed, so it is ready when the abort question
    // comes up.
    alerts.queueAnswer(platform::AlertFirstButtonReturn); // Abort
    controller.cancelButton();
    ASSERT_TRUE(finished());
    EXPECT_TRUE(sessions().isEmpty());
    EXPECT_EQ(alerts.requests().size(), 1u) << "only the abort question";
    EXPECT_FALSE(barFull());
}

TEST_F(PapJobTest, StatusFailureIsNotIdleAndShowsNoBusyCaption)
{
    // The printer table still says idle. The exit code of the status question is the only change,
    // so it alone has to keep the job from starting.
    script.insert(QStringLiteral("exit"), QVariantMap{{"--papstatus", 1}});
    run({writeDocument("data")});
    // A second question shows that the failed one was followed by another try and not by a
    // session.
    ASSERT_TRUE(jobtest::waitFor([&] { return statusQuestions() >= 2; }, kWaitMs));
    EXPECT_NE(controller.windowState().status, jobText("strPrinterIsBusy"));
    alerts.queueAnswer(platform::AlertFirstButtonReturn);
    controller.cancelButton();
    ASSERT_TRUE(finished());
    EXPECT_TRUE(sessions().isEmpty());
}

TEST_F(PapJobTest, AbortWhileBlocksTravelCancelsAndClosesWithoutTheLastTag)
{
    // The tool stops at the block until the release file appears, which gives the test a fixed
    // moment for the abort.
    script.insert(QStringLiteral("holdAt"), QStringList{QStringLiteral("rawdata")});
    run({writeDocument(patterned(3 * 4096))});
    ASSERT_TRUE(jobtest::waitFor(
        [&] { return !sessions().isEmpty() && sessions().first().lines.contains(QStringLiteral("rawdata")); },
        kWaitMs));
    alerts.queueAnswer(platform::AlertFirstButtonReturn);
    controller.cancelButton();
    // The file's existence is the signal, so it is created empty. It comes after the cancel, so
    // that the abort is already under way when the tool answers.
    QFile release(tool.logPath() + QStringLiteral(".release"));
    ASSERT_TRUE(release.open(QIODevice::WriteOnly));
    release.close();
    ASSERT_TRUE(finished());

    const QList<Session> seen = sessions();
    QStringList commands;
    for (const QString &line : seen.first().lines)
        if (!line.front().isDigit() && !line.startsWith(u'<'))
            commands << line;
    ASSERT_GE(commands.size(), 3);
    EXPECT_EQ(commands.mid(commands.size() - 2), (QStringList{"cancel", "close"}));
    EXPECT_FALSE(commands.contains(QStringLiteral("lasttag")));
    EXPECT_EQ(alerts.requests().size(), 1u) << "a cancelled job shows no failure";
    EXPECT_FALSE(barFull());
}

TEST_F(PapJobTest, AbortEndsAToolThatNeverAnswers)
{
    // No release follows as it does for holdAt: the abort itself has to end the wait for the
    // answer.
    script.insert(QStringLiteral("hang"), QStringList{QStringLiteral("rawdata")});
    run({writeDocument(patterned(3 * 4096))});
    ASSERT_TRUE(jobtest::waitFor(
        [&] { return !sessions().isEmpty() && sessions().first().lines.contains(QStringLiteral("rawdata")); },
        kWaitMs));
    // The process id is taken while the tool still runs, so that the last check looks for this
    // very process.
    const qint64 pid = tool.lastPid();
    ASSERT_TRUE(PapwickStandIn::processExists(pid));
    alerts.queueAnswer(platform::AlertFirstButtonReturn);
    controller.cancelButton();
    ASSERT_TRUE(finished()) << "the blocked read gave up";
    EXPECT_EQ(alerts.requests().size(), 1u);
    EXPECT_FALSE(barFull());
    // The process may vanish a little after the job's completion, so its end is awaited and not
    // tested once.
    EXPECT_TRUE(jobtest::waitFor([&] { return !PapwickStandIn::processExists(pid); }, kWaitMs)) << "the tool was ended";
}

// The status question is a run of the tool too, so an empty list of runs means that the document
// was checked before the printer was asked.
TEST_F(PapJobTest, MissingDocumentFailsBeforeTheTool)
{
    run({dir + QStringLiteral("/missing.bin")});
    ASSERT_TRUE(finished());
    ASSERT_EQ(alerts.requests().size(), 1u);
    EXPECT_TRUE(tool.runs().isEmpty());
}

} // namespace
