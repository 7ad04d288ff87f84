// The job-file writer: the .jbf layout byte for byte, written through the job queue
// with a scripted save panel; failures and cancels leave no partial job file.

#include "JobTestSupport.h"
#include "Lobpress/jobs/JobFileFormat.h"
#include "Lobpress/jobs/ProgressWinController.h"
#include "Lobpress/jobs/SaveFileTask.h"

#include "platform/Alert.h"
#include "platform/Bundle.h"
#include "Common/TextUtilities.h"
#include "Lobpress/jobs/taskInfo.h"
#include "support/FileSizeLimit.h"
#include "support/SpinUntil.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>

namespace {

using jobtest::jobText;
using jobtest::login;
using jobtest::MessageLog;

// Checks the job-file writer at three levels: the bytes laid out before the document, the messages
// one task sends, and whole runs through the job queue. The fixture gives each test a fresh
// directory, a save panel and alerts answered from a script, and a controller. A run sets the
// panel's answer, queues a document and starts; the test then spins the event loop until the
// completion has come and looks at the alerts and at what lies in the directory. Tests that
// interfere halfway wait for the copy status first.
constexpr int kWaitMs = 30000;

// Little-endian fields written out by hand, independent of the writer under test.
QByteArray le32(quint32 v)
{
    QByteArray b;
    // Lowest byte first: 10001 is 0x2711 and gives 11 27 00 00.
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
    return b;
}
QByteArray le64(quint64 v)
{
    // The low half goes first: 0x100000005 gives 05 00 00 00 01 00 00 00.
    return le32(quint32(v)) + le32(quint32(v >> 32));
}

// Compared byte for byte, and its size goes into the record before it, so a changed character or
// length shows in the whole-file tests.
const QByteArray kBanner("I am Lobpress(MacOS X). SaveJob method (format version=4.0).");
const QByteArray kFileType("FILE_TYPE=VKTL_JOB_FILE_VERSION=1000");

// A document length and the layout expected for it, narrow with 32-bit or wide with 64-bit
// lengths.
struct HeaderCase
{
    const char *name;
    quint64 length;
    bool wide;
};
void PrintTo(const HeaderCase &c, std::ostream *os)
{
    *os << c.name;
}

class JobFilePrologueTest : public ::testing::TestWithParam<HeaderCase>
{};

TEST_P(JobFilePrologueTest, LaysOutTheRecordsBeforeTheDocument)
{
    const HeaderCase &c = GetParam();
    const QByteArray options("COPY=2\t\tJJN=a.pdf&JUN=bob");
    QByteArray expected;
    if (!c.wide) {
        // Narrow layout: each record is its number, a 32-bit length, 4096 and the data. The last
        // one carries the document's length but no data, since the document itself follows.
        expected = le32(10001) + le32(kBanner.size()) + le32(4096) + kBanner + le32(10007) + le32(options.size())
                   + le32(4096) + options + le32(10005) + le32(quint32(c.length)) + le32(4096);
    } else {
        // Wide layout: the file type record comes first and keeps the short form. In the records
        // after it a zero word follows the number, the length takes 64 bits, and another zero word
        // follows the 4096.
        expected = le32(10008) + le32(kFileType.size()) + le32(4096) + kFileType + le32(10001) + le32(0)
                   + le64(kBanner.size()) + le32(4096) + le32(0) + kBanner + le32(10007) + le32(0)
                   + le64(options.size()) + le32(4096) + le32(0) + options + le32(10005) + le32(0) + le64(c.length)
                   + le32(4096) + le32(0);
    }
    // Compared as spaced hex, so a failure prints bytes that can be read.
    EXPECT_EQ(jobfile::jobFilePrologue(options, c.length).toHex(' '), expected.toHex(' '));
}

// The change comes between 2147483647 and 2147483648, the limit of a signed 32-bit number,
// although an unsigned field would hold more. The last length has a low half of only 5, so losing
// its high half would show.
INSTANTIATE_TEST_SUITE_P(Lengths, JobFilePrologueTest,
                         ::testing::Values(HeaderCase{"Empty", 0, false},
                                           HeaderCase{"Largest32Bit", 2147483647ULL, false},
                                           HeaderCase{"Smallest64Bit", 2147483648ULL, true},
                                           HeaderCase{"Beyond4GiB", 0x100000005ULL, true}),
                         [](const auto &param) { return std::string(param.param.name); });

TEST(SaveFileTask, ProposedNameIsDisplayNameAndLocalTime)
{
    // Every part of the time is two digits, filled up with zeros: 2015-03-02 14:05:09 becomes
    // 150302140509. The document's own extension stays in the name.
    const QDateTime at(QDate(2015, 3, 2), QTime(14, 5, 9));
    EXPECT_EQ(SaveFileTask::proposedFileName(QStringLiteral("/Users/x/report.pdf"), at),
              QStringLiteral("report.pdf_150302140509.jbf"));
}

class ScriptedSavePanel : public JobFileSavePanel
{
public:
    // Empty stands for a cancelled panel; anything else is the chosen path.
    QString answer;
    QString title;
    QString proposed;
    std::optional<QString> runModal(const QString &t, const QString &fileName) override
    {
        title = t;
        proposed = fileName;
        return answer.isEmpty() ? std::nullopt : std::optional<QString>(answer);
    }
};

// Shared ground for the tests that write real files. Jobs go through the controller just as in the
// program, and only the panel and the alerts are scripted.
class SaveJobTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = testenv::freshDirectory(QStringLiteral("savejob"));
        SaveFileTask::setSavePanel(&panel);
    }
    // The panel is a member of the fixture, so the writer must let go of it before the fixture is
    // destroyed.
    void TearDown() override { SaveFileTask::setSavePanel(nullptr); }

    QString writeDocument(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir + u'/' + name;
        // The file is closed when it goes out of scope, so its bytes are written out before the
        // path is handed to a job.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Queues the document as a save-to-file job (and optionally one more) and runs it.
    void run(const QString &document, const QString &jobFile, bool withSecondJob = false)
    {
        // Set before the queue starts, since the panel is asked on the way to starting the task.
        panel.answer = jobFile;
        controller.addJobInfo(document, DestinationInfo::create(), QVariantMap(), false, true);
        if (withSecondJob)
            controller.addJobInfo(document, DestinationInfo::create(), QVariantMap(), false, true);
        controller.startJobs(&target, [this](ProgressWinController *) { ++completions; });
    }

    // The System flag lists special files such as pipes too, so a leftover of that kind would be
    // noticed. The list is sorted by name, which the comparisons rely on.
    QStringList dirEntries() const { return QDir(dir).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot); }

    // Both files are open and the document has been measured: the copy is under way.
    bool copyStarted() const { return controller.windowState().status == jobText("strSaveRawData"); }

    QByteArray readAll(const QString &path)
    {
        QFile file(path);
        // The marker differs from an empty array, so a missing file cannot pass for an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QString dir;
    ScriptedSavePanel panel;
    platform::ScriptedAlertPresenter alerts;
    // Stands after the panel and the alerts and is therefore destroyed before them.
    ProgressWinController controller;
    QObject target;
    int completions = 0;
};

class WholeJobFileTest : public SaveJobTest, public ::testing::WithParamInterface<int>
{};

TEST_P(WholeJobFileTest, HoldsBannerOptionsAndTheDocumentByteForByte)
{
    QByteArray document(GetParam(), Qt::Uninitialized);
    // Random bytes make a piece that is swapped, repeated or shifted visible, which a uniform
    // filling would hide. The bound is exclusive, so values run from 0 to 255.
    for (char &c : document)
        c = char(QRandomGenerator::global()->bounded(256));
    const QString path = writeDocument(QStringLiteral("doc.bin"), document);
    const QString jobFile = dir + QStringLiteral("/out.jbf");

    run(path, jobFile);
    ASSERT_TRUE(testenv::spinUntil([&] { return completions == 1; }, kWaitMs));
    EXPECT_TRUE(alerts.requests().empty());
    EXPECT_TRUE(panel.proposed.startsWith(QStringLiteral("doc.bin_")));
    EXPECT_TRUE(panel.proposed.endsWith(QStringLiteral(".jbf")));

    // With no options given, the option record holds just the document's name and the login name.
    const QByteArray options = ("JJN=doc.bin&JUN=" + login()).toUtf8();
    const QByteArray expected = le32(10001) + le32(kBanner.size()) + le32(4096) + kBanner + le32(10007)
                                + le32(options.size()) + le32(4096) + options + le32(10005) + le32(document.size())
                                + le32(4096) + document;
    // A plain comparison, so that a failure does not print up to 10000 random bytes twice.
    EXPECT_TRUE(readAll(jobFile) == expected) << "job file differs";
    EXPECT_EQ(controller.windowState().progress, controller.windowState().progressMax);
}

// Empty, a multiple of the copy piece (ends with a read of 0 bytes), and a tail piece.
INSTANTIATE_TEST_SUITE_P(Sizes, WholeJobFileTest, ::testing::Values(0, 8192, 10000));

TEST_F(SaveJobTest, PhasesReportTheirCaptionsAndProgressInOrder)
{
    const QString path = writeDocument(QStringLiteral("doc.bin"), QByteArray(1000, 'x'));
    panel.answer = dir + QStringLiteral("/out.jbf");
    // The queue is left out here, so the test itself asks for the job file before it starts the
    // task.
    ASSERT_TRUE(SaveFileTask::chooseSaveFile(path));
    EXPECT_EQ(panel.title, jobText("fmtSavePanelTitle").replace(QStringLiteral("%@"), QStringLiteral("doc.bin")));
    auto job = std::make_shared<taskInfo>();
    job->copyFromParam(path, nullptr, QVariantMap(), false, true);
    // Takes the queue's place: it supplies the job and keeps each message as a line of text, in
    // order of arrival.
    MessageLog queue;
    queue.job = job;
    auto connection = TaskObject::startWorkThreadWithTag<SaveFileTask>(0, &queue);
    ASSERT_TRUE(testenv::spinUntil([&] { return queue.messages.contains(QStringLiteral("state 2")); }, kWaitMs));
    // Waits for the worker to end, so the list no longer changes while it is compared.
    connection.reset();

    const auto status = [](const char *key) { return QStringLiteral("caption 3 ") + jobText(key); };
    // The document has 1000 bytes but the bar's maximum is 1010: the copy ends at 1000, and the
    // rest is filled only when the job file has been closed.
    const QStringList expected{
        // 0: the window
        "state 1", "caption 1 " + path, "caption 2 ", "caption 3 ", "progress 0", "max 101", "indeterminate 1",
        "animation 1",
        // 1: both files open, the bar measures the document
        status("strJobStart"), "caption 0 " + jobText("strSaveToFile"), "progress 0", "max 1010", "animation 0",
        "indeterminate 0", status("strSaveRawData"),
        // 3: the one piece
        "progress 1000", "caption 2 " + SizeToString(1000) + "/" + SizeToString(1000) + jobText("strSavedBytesSuffix"),
        // 4, 5: close and end with a full bar
        "indeterminate 1", "animation 1", status("strAttemptQuitJob"), "progress 1010", "state 2"};
    EXPECT_EQ(queue.messages, expected);
}

TEST_F(SaveJobTest, MissingDocumentFailsLeavesNoJobFileAndDropsTheNextJobs)
{
    const QString jobFile = dir + QStringLiteral("/out.jbf");
    // The last argument queues the same document a second time. One alert in all shows that the
    // second job was dropped and not tried.
    run(dir + QStringLiteral("/gone.pdf"), jobFile, true);
    ASSERT_TRUE(testenv::spinUntil([&] { return completions == 1; }, kWaitMs));
    ASSERT_EQ(alerts.requests().size(), 1u);
    EXPECT_EQ(alerts.requests().front().messageText, QStringLiteral("File not found"));
    EXPECT_TRUE(alerts.requests().front().informativeText.contains(QStringLiteral("gone.pdf")));
    EXPECT_FALSE(QFileInfo::exists(jobFile));
    EXPECT_TRUE(controller.jobList().empty());
}

TEST_F(SaveJobTest, JobFileThatCannotBeCreatedIsReported)
{
    const QString path = writeDocument(QStringLiteral("doc.bin"), QByteArray(100, 'x'));
    // The folder does not exist, so it is the creation of the job file that fails while the
    // document is in order.
    const QString jobFile = dir + QStringLiteral("/no/such/folder/out.jbf");
    run(path, jobFile);
    ASSERT_TRUE(testenv::spinUntil([&] { return completions == 1; }, kWaitMs));
    ASSERT_EQ(alerts.requests().size(), 1u);
    EXPECT_EQ(alerts.requests().front().messageText, QStringLiteral("Can't create file"));
    EXPECT_TRUE(QFileInfo::exists(path)) << "the document is never touched";
}

TEST_F(SaveJobTest, TheDocumentItselfIsNeverTheJobFile)
{
    const QByteArray bytes(5000, 'd');
    const QString path = writeDocument(QStringLiteral("doc.bin"), bytes);
    const QString link = dir + QStringLiteral("/link.jbf");
    ASSERT_TRUE(QFile::link(path, link));
    // Once by its own path and once through a symbolic link: comparing the names would catch only
    // the first.
    for (const QString &jobFile : {path, link}) {
        SCOPED_TRACE(jobFile.toStdString());
        // The loop uses one controller for both rounds, so the count and the old alerts have to be
        // cleared before each run.
        completions = 0;
        alerts.clear();
        run(path, jobFile);
        ASSERT_TRUE(testenv::spinUntil([&] { return completions == 1; }, kWaitMs));
        ASSERT_EQ(alerts.requests().size(), 1u);
        EXPECT_EQ(alerts.requests().front().messageText, QStringLiteral("Can't create file"));
        EXPECT_TRUE(readAll(path) == bytes) << "the document is untouched";
    }
}

TEST_F(SaveJobTest, DiskFullIsReportedAndThePartialJobFileRemoved)
{
    // A job file on a full disk: the chosen name is a link to the device that is
    // always full, so every write fails with ENOSPC.
    const QString path = writeDocument(QStringLiteral("doc.bin"), QByteArray(20000, 'x'));
    const QString jobFile = dir + QStringLiteral("/full.jbf");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), jobFile));
    run(path, jobFile);
    ASSERT_TRUE(testenv::spinUntil([&] { return completions == 1; }, kWaitMs));
    ASSERT_EQ(alerts.requests().size(), 1u);
    EXPECT_EQ(alerts.requests().front().messageText, QStringLiteral("File write error"));
    // What was there before the save stays as it was.
    EXPECT_TRUE(QFileInfo(jobFile).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("/dev/full")));
}

TEST_F(SaveJobTest, ReadErrorFailsTheJobInsteadOfEndingItShort)
{
    // Reading this process's memory file at offset 0 fails with EIO.
    const QString jobFile = dir + QStringLiteral("/out.jbf");
    // The path counts as a regular file and can be opened, so the job gets as far as its first
    // read before it fails.
    run(QStringLiteral("/proc/self/mem"), jobFile);
    ASSERT_TRUE(testenv::spinUntil([&] { return completions == 1; }, kWaitMs));
    ASSERT_EQ(alerts.requests().size(), 1u);
    EXPECT_EQ(alerts.requests().front().messageText, QStringLiteral("File read error"));
    EXPECT_FALSE(QFileInfo::exists(jobFile));
}

TEST_F(SaveJobTest, CancelWhileCopyingRemovesThePartialJobFile)
{
    const QString path = dir + QStringLiteral("/big.bin");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 256 MiB, so that the copy is still under way when the Abort arrives.
        ASSERT_TRUE(file.resize(qint64(256) << 20)); // sparse: no disk use
    }
    const QString jobFile = dir + QStringLiteral("/out.jbf");
    run(path, jobFile);
    ASSERT_TRUE(testenv::spinUntil([&] { return copyStarted(); }, kWaitMs));
    // Must be queued before the button is pressed, since the answer is taken during that call.
    alerts.queueAnswer(platform::AlertFirstButtonReturn); // Abort
    controller.cancelButton();
    ASSERT_TRUE(testenv::spinUntil([&] { return completions == 1; }, kWaitMs));
    EXPECT_FALSE(QFileInfo::exists(jobFile));
    EXPECT_EQ(dirEntries(), QStringList{QStringLiteral("big.bin")}) << "no partial job file is left";
    EXPECT_LT(controller.windowState().progress, controller.windowState().progressMax)
        << "a cancelled job's bar is not filled";
    QFile::remove(path);
}

// One way a job can end while an older job file already has the chosen name.
struct OverwriteCase
{
    const char *name;
    bool fails;      // the job fails or is cancelled
    bool cancel;     // Abort while copying
    bool unreadable; // the document cannot be read
    bool diskFull;   // no write gets past the first few bytes
};
void PrintTo(const OverwriteCase &c, std::ostream *os)
{
    *os << c.name;
}

class OverwriteTest : public SaveJobTest, public ::testing::WithParamInterface<OverwriteCase>
{};

TEST_P(OverwriteTest, AnExistingJobFileIsReplacedOnlyByACompleteOne)
{
    const OverwriteCase &c = GetParam();
    const QString jobFile = dir + QStringLiteral("/out.jbf");
    const QByteArray previous("an earlier job file");
    {
        QFile file(jobFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(previous);
    }
    QString path = writeDocument(QStringLiteral("doc.bin"), QByteArray(3000, 'n'));
    if (c.cancel) {
        // Makes the document long enough to be cancelled in the middle; the part added behind the
        // first 3000 bytes reads as zeros.
        QFile big(path);
        ASSERT_TRUE(big.resize(qint64(256) << 20)); // sparse: no disk use
    }
    if (c.unreadable)
        path = QStringLiteral("/proc/self/mem"); // reading fails with EIO
    // Optional, so that the limit exists in one case only and can be lifted at a chosen moment.
    std::optional<testenv::TinyFileSizeLimit> full;
    if (c.diskFull)
        full.emplace();
    run(path, jobFile);
    if (c.cancel) {
        ASSERT_TRUE(testenv::spinUntil([&] { return copyStarted(); }, kWaitMs));
        alerts.queueAnswer(platform::AlertFirstButtonReturn);
        controller.cancelButton();
    }
    ASSERT_TRUE(testenv::spinUntil([&] { return completions == 1; }, kWaitMs));
    // Lifted as soon as the job is over, so that the checks and the cases after this one run
    // without the limit.
    full.reset();

    EXPECT_EQ(alerts.requests().size(), c.fails ? 1u : 0u);
    // The check on the count above does not stop the test, so an empty list must be ruled out
    // before front() is called.
    if (c.diskFull && !alerts.requests().empty()) {
        EXPECT_EQ(alerts.requests().front().messageText, QStringLiteral("File write error"));
    }
    if (c.fails)
        EXPECT_EQ(readAll(jobFile), previous) << "the old job file is kept";
    else
        EXPECT_TRUE(readAll(jobFile).endsWith(QByteArray(3000, 'n'))) << "the new job file is in place";
    // Exactly these two names: a temporary file left over from a failed, cancelled or finished
    // save would appear here.
    EXPECT_EQ(dirEntries(), (QStringList{QStringLiteral("doc.bin"), QStringLiteral("out.jbf")}))
        << "nothing else is left beside it";
}

// Only the first case may replace the old file; the other three stop at the read, at the cancel
// and at the write.
INSTANTIATE_TEST_SUITE_P(Endings, OverwriteTest,
                         ::testing::Values(OverwriteCase{"Completed", false, false, false, false},
                                           OverwriteCase{"ReadError", true, false, true, false},
                                           OverwriteCase{"Cancelled", true, true, false, false},
                                           OverwriteCase{"DiskFull", true, false, false, true}),
                         [](const auto &param) { return std::string(param.param.name); });

TEST_F(SaveJobTest, OnlyRegularFilesAreSavedAndNoneBlocksTheWorker)
{
    // Opening a pipe for reading normally blocks until someone opens it for writing, and nobody
    // does here: a worker caught in it would let the wait below run out.
    const QString fifo = dir + QStringLiteral("/pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString jobFile = dir + QStringLiteral("/out.jbf");
    // The device would supply bytes without end, and the directory is no document at all; each
    // must be refused before any copying.
    for (const QString &path : {fifo, QStringLiteral("/dev/zero"), dir}) {
        SCOPED_TRACE(path.toStdString());
        completions = 0;
        alerts.clear();
        run(path, jobFile);
        ASSERT_TRUE(testenv::spinUntil([&] { return completions == 1; }, kWaitMs));
        ASSERT_EQ(alerts.requests().size(), 1u);
        EXPECT_EQ(alerts.requests().front().messageText, QStringLiteral("File not found"));
        EXPECT_TRUE(alerts.requests().front().informativeText.contains(path));
        EXPECT_FALSE(QFileInfo::exists(jobFile));
    }
}

TEST_F(SaveJobTest, ADocumentThatChangesWhileSavedFailsTheJob)
{
    // The length measured when the files open is the job's: a job file whose header
    // promises more (or less) than it holds is never left behind.
    constexpr qint64 kLength = qint64(128) << 20;
    // The first size cuts the document to 12293 bytes, not a multiple of 4096; the second makes it
    // a single byte longer than measured.
    const QList<QPair<const char *, qint64>> changes = {{"cut", 3 * 4096 + 5}, {"grown", kLength + 1}};
    for (const auto &[name, newSize] : changes) {
        SCOPED_TRACE(name);
        completions = 0;
        alerts.clear();
        const QString path = dir + QStringLiteral("/big.bin");
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_TRUE(file.resize(kLength)); // sparse: no disk use
        }
        const QString jobFile = dir + QStringLiteral("/out.jbf");
        // copyStarted() goes by this text. Left from the round before, it would be true at once,
        // and the document would be resized before the new job had measured it.
        controller.setCaption(QString(), CaptionSlot::Status); // the last run's status
        run(path, jobFile);
        ASSERT_TRUE(testenv::spinUntil([&] { return copyStarted(); }, kWaitMs));
        // Done from the main thread while the worker is copying, so the length in the header no
        // longer fits the document.
        ASSERT_TRUE(QFile(path).resize(newSize));
        ASSERT_TRUE(testenv::spinUntil([&] { return completions == 1; }, kWaitMs));
        ASSERT_EQ(alerts.requests().size(), 1u);
        EXPECT_EQ(alerts.requests().front().messageText, QStringLiteral("File read error"));
        EXPECT_EQ(dirEntries(), QStringList{QStringLiteral("big.bin")}) << "no job file is left";
        QFile::remove(path);
    }
}

TEST_F(SaveJobTest, AnOptionTheJobFileCannotCarryIsRefusedByName)
{
    const QString path = writeDocument(QStringLiteral("doc.bin"), QByteArray(100, 'x'));
    const QString jobFile = dir + QStringLiteral("/out.jbf");
    panel.answer = jobFile;
    // Two tabs separate options in the job file, so this value would read there as a second
    // option, COPY=99. The queue is filled directly because run() passes no options.
    controller.addJobInfo(path, DestinationInfo::create(),
                          QVariantMap{{"BlankPapersBackStockName", QStringLiteral("a\t\tCOPY=99")}}, false, true);
    controller.startJobs(&target, [this](ProgressWinController *) { ++completions; });
    ASSERT_TRUE(testenv::spinUntil([&] { return completions == 1; }, kWaitMs));
    ASSERT_EQ(alerts.requests().size(), 1u);
    // The alert has to name the option in quotes, so the user can tell which setting to change.
    EXPECT_TRUE(alerts.requests().front().informativeText.contains(QStringLiteral("\"BlankPapersBackStockName\"")))
        << alerts.requests().front().informativeText.toStdString();
    EXPECT_FALSE(QFileInfo::exists(jobFile));
}

} // namespace
