// The print road of the option window, driven without widgets: the start of a run
// (printer-list hand-off file, drop-command arguments, print order), the loop over
// the documents, Print with the check, Cancel, closing and completion. The plug-in
// host, the job queue and the small windows are fakes that record what they are
// asked; the configuration and file-type services are the real ones.

#include "OptionWinFakes.h"

#include "Common/AppFileType.h"
#include "Common/AppPreference.h"
#include "Common/TextUtilities.h"
#include "Lobpress/window/OptionWinController.h"
#include "Lobpress/window/PrinterListFile.h"
#include "Lobpress/window/ui/OptionWinAdapters.h"
#include "platform/Alert.h"
#include "platform/SettingsFolders.h"
#include "platform/UserDefaults.h"
#include "support/TestEnvironment.h"

#include <QDateTime>
#include <QSet>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace optionwin;
using Controller = lobpress::window::OptionWinController;

namespace {

// A destination line that the tests can tell apart from kServerLine after a run: its first field
// comes back as the job destination's nbpZone and its third, QueueB, as nbpObject. The fields are
// separated by tabs.
const QString kOtherServerLine = QStringLiteral("10.0.0.9:80\thttp\tQueueB\t0\t0\tOther server");

class OptionWinControllerTest : public ::testing::Test, protected RoadParts
{
protected:
    // googletest builds a fresh fixture for each test, so saved lines, shown state and run
    // arguments inside the controller never leak from one test to the next. Within one test the
    // same controller serves several runs, which is what the tests about a second run rely on.
    void SetUp() override { controller = std::make_unique<Controller>(servicesWith(host)); }

    // Takes the list by value, because startToShowWindow removes the paths it accepts from the
    // list it is handed. A test that checks what was taken or left behind has to call the
    // controller directly with a list of its own.
    void start(QStringList paths) { controller->startToShowWindow(paths); }

    // Builds the arguments of a drop command. kServerLine is the destination unless extra brings
    // its own toPrinter: insert replaces the value under an existing key, so the entries of extra
    // win.
    QVariantMap dropArguments(const QVariantMap &extra) const
    {
        QVariantMap arguments{{QStringLiteral("toPrinter"), kServerLine}};
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            arguments.insert(it.key(), it.value());
        return arguments;
    }

    const Controller::WindowState &state() const { return controller->windowState(); }

    // Declared before the controller, which is built from it in SetUp. Members are destroyed in
    // reverse order, so the controller goes first and the host is still there while it does.
    FakeHost host;
    std::unique_ptr<Controller> controller;
};

// --- printer-list hand-off file ----------------------------------------------------------

struct HandOffCase
{
    const char *name;
    // Raw bytes and not a string, so that a case can hold content that is not valid UTF-8.
    QByteArray bytes;
    QStringList lines; ///< empty: refused
};

// googletest finds this by argument-dependent lookup and prints the case by its name. Without it a
// failure would show the struct as a dump of its bytes.
void PrintTo(const HandOffCase &c, std::ostream *os)
{
    *os << c.name;
}

class OptionWinHandOffTest : public OptionWinControllerTest, public ::testing::WithParamInterface<HandOffCase>
{};

// Runs each hand-off file as the only path. Good and refused files share the first half, since
// both open the window with no document and with Print turned off; they part only at the end, on
// the alert and the destination popup.
TEST_P(OptionWinHandOffTest, AloneOpensTheWindowWithoutDocumentAndNeverPrintsIt)
{
    const HandOffCase &c = GetParam();
    const QString path = handOff(c.bytes);
    // A named list, because the call empties it and the next expectation reads what is left.
    QStringList collected{path};
    controller->startToShowWindow(collected);

    EXPECT_TRUE(collected.isEmpty()) << "the hand-off file is taken out of the collected list";
    EXPECT_TRUE(QFile::exists(path)) << "the file stays on disk";
    EXPECT_EQ(controller->printerListArray(), c.lines);
    EXPECT_TRUE(controller->isShown());
    EXPECT_TRUE(state().fileName.isEmpty());
    EXPECT_FALSE(state().printEnabled);
    // Called although the state has Print disabled: the controller itself has to ignore the call,
    // not only the button that would lead to it.
    controller->printButton();
    EXPECT_TRUE(queue.jobs.isEmpty());

    // A case without expected lines is a refused file: one alert that carries its path, and no
    // destination on offer. An accepted file raises no alert.
    if (c.lines.isEmpty()) {
        ASSERT_EQ(alerts.requests().size(), 1u) << "a refused file is explained";
        EXPECT_TRUE(alerts.requests().front().informativeText.contains(path)
                    || alerts.requests().front().messageText.contains(path));
        EXPECT_EQ(state().destinationPopup.count(), 0);
    } else {
        EXPECT_TRUE(alerts.requests().empty());
        // Two of the accepted cases give a printerListArray of two entries, yet the popup still
        // holds one. The array keeps the lines as read, while the destination is built from the
        // first.
        ASSERT_EQ(state().destinationPopup.count(), 1) << "only line 0 is used";
        EXPECT_EQ(state().destinationPopup.selectedTitle(), QStringLiteral("Local print server"));
        EXPECT_EQ(state().printerInfo, QStringLiteral("Local print server 127.0.0.1:8631 LobpressPrinter"));
    }
}

// A closing line end splits into the line and an empty second entry, so it is expected as two
// lines. In NotUtf8 the bytes ff and fe can occur nowhere in UTF-8 text. TooLarge begins with the
// good line and adds kMaxBytes spaces, which puts it over the limit by the length of that line.
// The last argument turns the case name into the test's name, so names must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Lines, OptionWinHandOffTest,
    ::testing::Values(HandOffCase{"OneLineWithoutLineEnd", kServerLine.toUtf8(), {kServerLine}},
                      HandOffCase{"FinalLineEndGivesEmptySecondLine", kServerLine.toUtf8() + "\n", {kServerLine, ""}},
                      HandOffCase{"SecondLineIgnored",
                                  kServerLine.toUtf8() + "\n" + kOtherServerLine.toUtf8(),
                                  {kServerLine, kOtherServerLine}},
                      HandOffCase{"NotUtf8", QByteArray("127.0.0.1\thttp\tP\xff\xfe\t0\t0\tX"), {}},
                      HandOffCase{"NoDestination", QByteArray("hello\n"), {}}, HandOffCase{"Empty", QByteArray(), {}},
                      HandOffCase{"TooLarge", kServerLine.toUtf8() + QByteArray(PrinterListFile::kMaxBytes, ' '), {}}),
    [](const auto &param) { return std::string(param.param.name); });

// A path in first place that is refused as a hand-off file must not fall through to the documents
// either. It is dropped with one alert, and the run goes on with the document behind it.
TEST_F(OptionWinControllerTest, HandOffFileThatIsALinkOrNotAFileIsRefusedAndDropped)
{
    // The link points to a file with a good destination line, so its content cannot be the cause
    // of the refusal; being a link is.
    const QString target = handOff(kServerLine.toUtf8());
    const QString link = target + QStringLiteral("link");
    ASSERT_EQ(::symlink(target.toLocal8Bit().constData(), link.toLocal8Bit().constData()), 0);
    // Opening a FIFO for reading normally blocks until something opens it for writing. Nothing
    // does here, so a controller that simply opened the path would hang the test instead of
    // failing it.
    const QString fifo = target + QStringLiteral("fifo");
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString doc = document(QStringLiteral("a.pdf"));

    for (const QString &path : {link, fifo}) {
        alerts.clear();
        QStringList collected{path, doc};
        controller->startToShowWindow(collected);
        EXPECT_TRUE(collected.isEmpty()) << "the run took its document: " << path.toStdString();
        EXPECT_EQ(alerts.requests().size(), 1u) << path.toStdString();
        EXPECT_TRUE(controller->printerListArray().isEmpty());
        EXPECT_EQ(controller->filePathArray(), QStringList{doc});
        // Ends the run, so that the next path starts one of its own instead of arriving in the
        // middle of this one. The alerts are cleared at the top of the loop for the same reason:
        // each pass expects exactly one.
        controller->cancelButton();
    }
}

// The lines live in the controller beyond a run. Neither Cancel nor a later refused file clears
// them, so the second run still offers the destination of the first.
TEST_F(OptionWinControllerTest, RefusedHandOffKeepsTheLinesOfTheLastGoodOne)
{
    QStringList first{handOff(kServerLine.toUtf8())};
    start(first);
    controller->cancelButton();
    QStringList second{handOff("not a destination")};
    controller->startToShowWindow(second);
    EXPECT_EQ(controller->printerListArray(), QStringList{kServerLine});
    EXPECT_EQ(state().destinationPopup.selectedTitle(), QStringLiteral("Local print server"));
}

// Position decides, not content: the same good file that is read as a printer list in first place
// stays in the document list when it comes second, and its line is not taken up.
TEST_F(OptionWinControllerTest, HandOffFileThatIsNotFirstIsADocument)
{
    const QString doc = document(QStringLiteral("a.pdf"));
    const QString list = handOff(kServerLine.toUtf8());
    start({doc, list});
    EXPECT_EQ(controller->filePathArray(), (QStringList{doc, list}));
    EXPECT_TRUE(controller->printerListArray().isEmpty());
}

// Two runs on one controller. The first opens the loading window before the panes are shown and
// closes it after them. The second has no "max" and no "show", but the close call still comes, so
// closing has to be harmless when nothing was opened.
TEST_F(OptionWinControllerTest, LoadingProgressIsShownWithItsStepsBeforeTheFirstShowingOnly)
{
    const QString doc = document(QStringLiteral("a.pdf"));
    // The panes ask the destination's server while the loading window is up: a
    // silent server keeps something on screen until the option window shows.
    host.showing = [this] { progress.calls.append(QStringLiteral("panes ask the server")); };
    start({handOff(kServerLine.toUtf8()), doc});
    EXPECT_EQ(progress.calls, (QStringList{"max 34", "show", "panes ask the server", "close"}));
    controller->cancelButton();
    // Leaves only the calls of the second run in the record.
    progress.calls.clear();
    start({doc});
    EXPECT_EQ(progress.calls, (QStringList{"panes ask the server", "close"}));
    host.showing = nullptr;
}

// --- one document through the window -------------------------------------------------------

TEST_F(OptionWinControllerTest, PrintQueuesTheDocumentToTheHandedOffDestinationAndStartsTheQueue)
{
    // The size is chosen for the expectations below: the header "%PDF-1.4" with its line end is 9
    // bytes and the filler 2000, which gives the 2009 in the size text and in the tool tip.
    const QString doc = document(QStringLiteral("report.pdf"), QByteArray("%PDF-1.4\n") + QByteArray(2000, 'x'));
    start({handOff(kServerLine.toUtf8()), doc});
    ASSERT_TRUE(controller->isShown());
    EXPECT_TRUE(state().printEnabled);
    EXPECT_EQ(state().fileName, QStringLiteral("report.pdf"));
    EXPECT_EQ(state().fileInfo, QStringLiteral("Size: %1  Type: PDF").arg(SizeToString(2009)));
    EXPECT_EQ(state().fileInfoToolTip, QStringLiteral("2009byte"));
    EXPECT_FALSE(state().sameSettingVisible) << "one document: no same-settings box";

    controller->printButton();
    EXPECT_FALSE(controller->isShown()) << "Print hides the window";
    ASSERT_EQ(queue.jobs.size(), 1);
    EXPECT_EQ(queue.jobs[0].path, doc);
    ASSERT_TRUE(queue.jobs[0].destination);
    EXPECT_EQ(queue.jobs[0].destination->nbpZone(), QStringLiteral("127.0.0.1:8631"));
    EXPECT_EQ(queue.starts, 1);
    EXPECT_EQ(owner.ends, 1);
    EXPECT_EQ(owner.quits, 0) << "quitting waits for the queue";
    // Plays the queue reporting that it is done. Starting the queue already ended the run for the
    // owner (ends is 1), but the request to quit comes only now, and the document list is empty
    // afterwards.
    queue.completed();
    EXPECT_EQ(owner.quits, 1);
    EXPECT_TRUE(controller->filePathArray().isEmpty());
}

// The check sits between Print and the queue. A refusal has to leave the run as it was: the second
// press, with nothing changed but the host's answer, queues the one document.
TEST_F(OptionWinControllerTest, FailedConsistencyCheckKeepsTheWindowAndQueuesNothing)
{
    start({handOff(kServerLine.toUtf8()), document(QStringLiteral("a.pdf"))});
    host.consistent = false;
    controller->printButton();
    EXPECT_EQ(host.checks, 1);
    EXPECT_TRUE(controller->isShown());
    EXPECT_TRUE(queue.jobs.isEmpty());
    EXPECT_EQ(queue.starts, 0);
    host.consistent = true;
    controller->printButton();
    EXPECT_EQ(queue.jobs.size(), 1);
}

// The job name goes two ways. The job gets JobName only in the Input mode, while the values kept
// for Cancel hold it in both modes, so that Cancel can bring back a typed text that is not in use.
// The mode itself, OVSpecificJobName, is found in both places in either mode.
TEST_F(OptionWinControllerTest, JobNameRulesForTheJobAndForCancel)
{
    struct Case
    {
        const char *mode;
        bool jobCarriesName;
    };
    for (const Case &c : {Case{"Auto", false}, Case{"Input", true}}) {
        SCOPED_TRACE(c.mode);
        // Both passes share the fixture's queue, and the fake keeps the jobs of the pass before;
        // the size check below counts on starting from none.
        queue.jobs.clear();
        // The run starts from the saved settings, the job name's mode and text included.
        defaults->setObject(QStringLiteral("printOption"),
                            QVariantMap{{QStringLiteral("OVSpecificJobName"), QString::fromLatin1(c.mode)},
                                        {QStringLiteral("JobName"), QStringLiteral("Weekly report")}});
        start({handOff(kServerLine.toUtf8()), document(QStringLiteral("a.pdf"))});
        ASSERT_EQ(jobName.mode, QString::fromLatin1(c.mode));
        // The values for Cancel are captured when the window opens, so they are read here, before
        // Print.
        ASSERT_TRUE(controller->cancelButtonRestDic());
        EXPECT_EQ(controller->cancelButtonRestDic()->value("JobName"), QStringLiteral("Weekly report"))
            << "the values captured for Cancel keep the name";
        EXPECT_EQ(controller->cancelButtonRestDic()->value("OVSpecificJobName"), QString::fromLatin1(c.mode));
        controller->printButton();
        ASSERT_EQ(queue.jobs.size(), 1);
        ASSERT_TRUE(queue.jobs[0].options);
        EXPECT_EQ(queue.jobs[0].options->contains("JobName"), c.jobCarriesName);
        EXPECT_EQ(queue.jobs[0].options->value("OVSpecificJobName"), QString::fromLatin1(c.mode));
    }
}

// The two boxes start from the saved defaults and then follow the clicks. The title of the Print
// button depends on the save box alone here: it changes from Save to Print while the
// server-settings box stays on.
TEST_F(OptionWinControllerTest, CheckBoxesComeFromTheDefaultsAndPrintTurnsSave)
{
    defaults->setObject(QStringLiteral("isWriteToFile"), true);
    defaults->setObject(QStringLiteral("isUseServerSetting"), true);
    start({handOff(kServerLine.toUtf8()), document(QStringLiteral("a.pdf"))});
    EXPECT_TRUE(state().saveToFile);
    EXPECT_TRUE(state().useServerSetting);
    EXPECT_EQ(state().printTitle, QStringLiteral("Save"));
    controller->clickedIsSaveToFile(false);
    EXPECT_EQ(state().printTitle, QStringLiteral("Print"));
    controller->printButton();
    ASSERT_EQ(queue.jobs.size(), 1);
    EXPECT_FALSE(queue.jobs[0].options) << "server settings: the job carries no options";
    EXPECT_TRUE(queue.jobs[0].useServerSetting);
    EXPECT_FALSE(queue.jobs[0].saveToFile);
}

// --- several documents ------------------------------------------------------------------------

TEST_F(OptionWinControllerTest, SameSettingsQueueTheNextDocumentWithTheValuesGatheredThen)
{
    const QString a = document(QStringLiteral("a.pdf"));
    const QString b = document(QStringLiteral("b.pdf"));
    start({handOff(kServerLine.toUtf8()), a, b});
    EXPECT_TRUE(state().sameSettingVisible && state().sameSettingEnabled);
    EXPECT_EQ(state().fileName, QStringLiteral("a.pdf"));
    // With the box on, the window stands for all the remaining documents, so it gives up the name
    // and icon of a.pdf for a dash and a generic icon.
    controller->clickedIsSameSettingForNext(true);
    EXPECT_EQ(state().fileName, QStringLiteral("-")) << "several documents under one setting";
    EXPECT_TRUE(state().genericFileIcon);

    // Changed after the window opened and before Print. The job of b.pdf must carry this 3, which
    // shows that its options are gathered at the time of printing and not taken from what was
    // captured at the opening.
    host.values.insert(QStringLiteral("Copies"), QStringLiteral("3"));
    // One press is enough for both documents: the loop goes on to b.pdf by itself, with a check
    // for each, and starts the queue once at the end.
    controller->printButton();
    EXPECT_EQ(queue.paths(), (QStringList{a, b}));
    EXPECT_FALSE(controller->isShown());
    EXPECT_EQ(host.checks, 2) << "the second document passes the check too";
    ASSERT_TRUE(queue.jobs[1].options);
    EXPECT_EQ(queue.jobs[1].options->value("Copies"), QStringLiteral("3"));
    EXPECT_EQ(queue.starts, 1);
}

// Cancel reaches back over the whole run. The job of a.pdf was confirmed and queued, but the queue
// is started only after the last document, so it can still be dropped together with the rest.
TEST_F(OptionWinControllerTest, CancelOnTheSecondOfThreeDropsTheRunAndQuits)
{
    const QString a = document(QStringLiteral("a.pdf"));
    start({handOff(kServerLine.toUtf8()), a, document(QStringLiteral("b.pdf")), document(QStringLiteral("c.pdf"))});
    controller->printButton();
    ASSERT_EQ(queue.paths(), QStringList{a});
    ASSERT_TRUE(controller->isShown());
    EXPECT_EQ(state().fileName, QStringLiteral("b.pdf"));

    // Stands for values the user changed in the panes after the window opened; Cancel has to undo
    // them.
    host.values = {{QStringLiteral("Copies"), QStringLiteral("7")}};
    controller->cancelButton();
    EXPECT_FALSE(controller->isShown());
    EXPECT_EQ(queue.frees, 1);
    EXPECT_TRUE(queue.jobs.isEmpty()) << "the first document's job is dropped too";
    EXPECT_EQ(queue.starts, 0);
    EXPECT_EQ(owner.ends, 1);
    EXPECT_EQ(owner.quits, 1);
    EXPECT_TRUE(controller->filePathArray().isEmpty());
    // Cancel restores twice, and the expectation looks at the last restore but one, so there must
    // be at least two entries before the index is used. The order matters: the other way round,
    // the defaults would be left in the panes in place of the values from the opening.
    ASSERT_GE(host.restored.size(), 2);
    EXPECT_EQ(host.restored.at(host.restored.size() - 2), host.defaults) << "defaults first";
    EXPECT_EQ(host.values.value("Copies"), QStringLiteral("1")) << "then the values the window opened with";
}

// The run must remember which documents are queued and not just how many. After one Print the
// order becomes c, a, b. A plain position of 1 would point at a.pdf again, print it twice and miss
// c.pdf; the expected course is c.pdf, then over the queued a.pdf to b.pdf.
TEST_F(OptionWinControllerTest, EditingThePrintOrderMidRunContinuesWithTheDocumentNotYetPrinted)
{
    const QString a = document(QStringLiteral("a.pdf"));
    const QString b = document(QStringLiteral("b.pdf"));
    const QString c = document(QStringLiteral("c.pdf"));
    start({handOff(kServerLine.toUtf8()), a, b, c});
    controller->printButton();
    ASSERT_EQ(state().fileName, QStringLiteral("b.pdf"));

    controller->clickedPrintOrder();
    ASSERT_TRUE(printOrder.isOpen());
    EXPECT_EQ(printOrder.shown.last(), (QStringList{a, b, c}));
    // The first argument is the answer of the print-order window: 1 confirms the new order, 0
    // cancels it.
    printOrder.finish(1, {c, a, b});
    EXPECT_EQ(state().fileName, QStringLiteral("c.pdf"));
    controller->printButton();
    controller->printButton();
    EXPECT_EQ(queue.paths(), (QStringList{a, c, b})) << "each document once, in the new order";
    EXPECT_EQ(queue.starts, 1);
}

// A queued document taken out of the print order: its job leaves the queue while it
// waits; once it is being sent the user is told it stays.
struct QueuedRemovalCase
{
    const char *name;
    bool jobStarted; ///< the queue is already sending the job of a.pdf
    // File names, not paths; the test turns them into paths with document() before it compares.
    QStringList expectedJobs;
    // Whether an alert about the document that stays in the queue is expected.
    bool told;
};

void PrintTo(const QueuedRemovalCase &c, std::ostream *os)
{
    *os << c.name;
}

class OptionWinQueuedRemovalTest : public OptionWinControllerTest,
                                   public ::testing::WithParamInterface<QueuedRemovalCase>
{};

// Both cases take the same steps and differ only in how far the queue has come when a.pdf is
// removed. In either case the window stays on b.pdf, since the removed document was already behind
// it.
TEST_P(OptionWinQueuedRemovalTest, RemovingAQueuedDocumentDropsItsJobOrSaysWhyNot)
{
    const QueuedRemovalCase &c = GetParam();
    const QString a = document(QStringLiteral("a.pdf"));
    const QString b = document(QStringLiteral("b.pdf"));
    const QString cc = document(QStringLiteral("c.pdf"));
    start({handOff(kServerLine.toUtf8()), a, b, cc});
    controller->printButton();
    ASSERT_EQ(queue.paths(), QStringList{a});
    // Moves the fake queue's first waiting job to index 1, so the job at index 0, that of a.pdf,
    // counts as being sent and can no longer be taken out.
    if (c.jobStarted)
        queue.firstWaiting = 1;

    controller->clickedPrintOrder();
    printOrder.finish(1, {b, cc}); // a.pdf deleted
    EXPECT_EQ(state().fileName, QStringLiteral("b.pdf"));
    // Lets the single Print below queue both b.pdf and c.pdf, so the final queue can be compared
    // in one go.
    controller->clickedIsSameSettingForNext(true);
    controller->printButton();

    // Relies on document() giving the same path for the same name as in the calls above.
    QStringList expected;
    for (const QString &name : c.expectedJobs)
        expected.append(document(name));
    EXPECT_EQ(queue.paths(), expected);
    ASSERT_EQ(alerts.requests().size(), c.told ? 1u : 0u);
    if (c.told) {
        const auto &alert = alerts.requests().front();
        EXPECT_TRUE((alert.messageText + alert.informativeText).contains(a)) << "the alert names the document";
        EXPECT_TRUE((alert.messageText + alert.informativeText).contains(QStringLiteral("can no longer be removed")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, OptionWinQueuedRemovalTest,
    ::testing::Values(QueuedRemovalCase{"WaitingJobIsDropped", false, {"b.pdf", "c.pdf"}, false},
                      QueuedRemovalCase{"StartedJobStaysAndTheUserIsTold", true, {"a.pdf", "b.pdf", "c.pdf"}, true}),
    [](const auto &param) { return std::string(param.param.name); });

// Confirming an empty list has the effect of Cancel: nothing is left to show or print, so the
// window closes and the queue is freed. The quit count is checked as at least one, so more than
// one request to quit is accepted.
TEST_F(OptionWinControllerTest, PrintOrderEmptiedClosesTheRun)
{
    start({handOff(kServerLine.toUtf8()), document(QStringLiteral("a.pdf")), document(QStringLiteral("b.pdf"))});
    controller->clickedPrintOrder();
    printOrder.finish(1, {});
    EXPECT_FALSE(controller->isShown());
    EXPECT_EQ(queue.frees, 1);
    EXPECT_GE(owner.quits, 1);
    EXPECT_TRUE(controller->filePathArray().isEmpty());
}

// --- drop-command runs --------------------------------------------------------------------------

struct DirectCase
{
    const char *name;
    // True skips the print-order window, which is otherwise asked before a direct run of several
    // documents.
    bool passPrintOrder;
    // 1 confirms the order, 0 cancels the print-order window.
    int printOrderAnswer; ///< -1: the window is not shown
    QList<int> order;     ///< the order the window leaves (indices of a, b, c)
    // The order expected in the queue, as indices like those above. It differs from order when the
    // print-order window is cancelled.
    QList<int> queued;
};

void PrintTo(const DirectCase &c, std::ostream *os)
{
    *os << c.name;
}

class OptionWinDirectRunTest : public OptionWinControllerTest, public ::testing::WithParamInterface<DirectCase>
{};

// A direct run of three documents never shows the option window. Unless the command skips it, the
// run pauses at the print-order window: start() returns with nothing queued, and the rest of the
// run happens inside the call to finish().
TEST_P(OptionWinDirectRunTest, QueuesWithoutTheWindowInThePrintOrder)
{
    const DirectCase &c = GetParam();
    const QStringList docs{document(QStringLiteral("a.pdf")), document(QStringLiteral("b.pdf")),
                           document(QStringLiteral("c.pdf"))};
    // Turns indices into paths, so {2, 0, 1} becomes c.pdf, a.pdf, b.pdf. The indices must lie
    // between 0 and 2, because at() does no more than assert its range.
    const auto pick = [&](const QList<int> &indices) {
        QStringList result;
        for (int i : indices)
            result << docs.at(i);
        return result;
    };
    controller->loadAppleScriptArguments(dropArguments(
        {{QStringLiteral("isPrintWithoutDlg"), true}, {QStringLiteral("isPassPrintOrderDlg"), c.passPrintOrder}}));
    start(docs);
    if (c.printOrderAnswer >= 0) {
        ASSERT_TRUE(printOrder.isOpen()) << "the print order comes first";
        EXPECT_EQ(printOrder.shown.last(), docs);
        EXPECT_TRUE(queue.jobs.isEmpty());
        printOrder.finish(c.printOrderAnswer, pick(c.order));
    } else {
        EXPECT_TRUE(printOrder.shown.isEmpty());
    }
    EXPECT_FALSE(controller->isShown());
    EXPECT_EQ(queue.paths(), pick(c.queued));
    EXPECT_EQ(host.checks, 3) << "every document passes the check";
    EXPECT_EQ(queue.starts, 1);
    // value(0) gives a default-made job when the queue is empty, so the test stops at this check
    // instead of reading past the end in the next line.
    ASSERT_TRUE(queue.jobs.value(0).destination);
    EXPECT_EQ(queue.jobs[0].destination->nbpObject(), QStringLiteral("LobpressPrinter"));
    EXPECT_FALSE(controller->appleScriptArguments()) << "the run's arguments end with it";
}

// PrintOrderCancelKeepsArrival hands over the order 2, 0, 1 together with the answer 0. The queue
// must still get 0, 1, 2: a cancelled print-order window does not end the run, it only discards
// the new order.
INSTANTIATE_TEST_SUITE_P(Droplet, OptionWinDirectRunTest,
                         ::testing::Values(DirectCase{"PrintOrderOk", false, 1, {2, 0, 1}, {2, 0, 1}},
                                           DirectCase{"PrintOrderCancelKeepsArrival", false, 0, {2, 0, 1}, {0, 1, 2}},
                                           DirectCase{"PassPrintOrder", true, -1, {}, {0, 1, 2}}),
                         [](const auto &param) { return std::string(param.param.name); });

// The server-settings choice comes from the command's arguments here, not from the saved defaults,
// and has to reach every job of the run and not just the first.
TEST_F(OptionWinControllerTest, DirectRunWithServerSettingsQueuesJobsWithoutOptions)
{
    controller->loadAppleScriptArguments(dropArguments({{QStringLiteral("isPrintWithoutDlg"), true},
                                                        {QStringLiteral("isPassPrintOrderDlg"), true},
                                                        {QStringLiteral("isUseServerSetting"), true}}));
    start({document(QStringLiteral("a.pdf")), document(QStringLiteral("b.pdf"))});
    ASSERT_EQ(queue.jobs.size(), 2);
    for (const auto &job : queue.jobs) {
        EXPECT_FALSE(job.options);
        EXPECT_TRUE(job.useServerSetting);
    }
}

TEST_F(OptionWinControllerTest, DirectRunThatFailsTheCheckStopsAndShowsTheWindow)
{
    const QString a = document(QStringLiteral("a.pdf"));
    // The command does not skip the print order, yet no answer is given below: with a single
    // document there is nothing to order, and the run goes straight to the check.
    controller->loadAppleScriptArguments(dropArguments({{QStringLiteral("isPrintWithoutDlg"), true}}));
    host.consistent = false;
    start({a});
    EXPECT_TRUE(queue.jobs.isEmpty());
    EXPECT_EQ(queue.starts, 0);
    EXPECT_TRUE(controller->isShown()) << "the user corrects the settings or cancels";
    EXPECT_EQ(state().fileName, QStringLiteral("a.pdf"));
    host.consistent = true;
    // The refused direct run has turned into an ordinary one with its document kept, so a normal
    // Print finishes it.
    controller->printButton();
    EXPECT_EQ(queue.paths(), QStringList{a});
}

TEST_F(OptionWinControllerTest, DropCommandOptionsAndProfileAreRestoredWhenTheWindowShows)
{
    // A readable dictionary whose only key matches no option. It keeps "options were given" apart
    // from "an option was changed": the restore must still take place.
    const QString plist = xmlDescription({{QStringLiteral("no such tag"), QStringLiteral("1")}});
    controller->loadAppleScriptArguments(dropArguments(
        {{QStringLiteral("printOption"), plist}, {QStringLiteral("profileName"), QStringLiteral("missing")}}));
    // The command does not ask for printing without the window, so the run stops at the window and
    // the restored settings can be read from its state.
    start({document(QStringLiteral("a.pdf"))});
    ASSERT_FALSE(host.restored.isEmpty());
    EXPECT_TRUE(host.restored.last().has_value()) << "the argument's options, even when none convert";
    EXPECT_EQ(state().profilePopup.selectedIndex, 0) << "an unknown profile selects item 0";
    EXPECT_EQ(state().destinationPopup.selectedTitle(), QStringLiteral("Local print server"));
}

TEST_F(OptionWinControllerTest, ARunWithoutSavedSettingsStartsFromTheDefaultsNotFromTheRunBefore)
{
    // A droplet's run leaves its values in the panes and a typed job name.
    host.defaults = {{QStringLiteral("Copies"), QStringLiteral("1")},
                     {QStringLiteral("Duplex"), QStringLiteral("None")}};
    // The toPrinter in the extra entries replaces the default one, so this run goes to QueueB and
    // the later run can be seen to use another destination.
    controller->loadAppleScriptArguments(
        dropArguments({{QStringLiteral("isPrintWithoutDlg"), true}, {QStringLiteral("toPrinter"), kOtherServerLine}}));
    start({document(QStringLiteral("a.pdf"))});
    ASSERT_EQ(queue.jobs.size(), 1);
    ASSERT_EQ(queue.jobs.first().destination->nbpObject(), QStringLiteral("QueueB"));
    // Set by hand once the droplet's run is over, as the leftovers the next run must not pick up.
    // They differ from the defaults in both keys, and the job name gets a typed text as well.
    host.values = {{QStringLiteral("Copies"), QStringLiteral("7")}, {QStringLiteral("Duplex"), QStringLiteral("Long")}};
    jobName.mode = QStringLiteral("Input");
    jobName.name = QStringLiteral("droplet job");

    // The user's next run, with no saved settings.
    start({handOff(), document(QStringLiteral("b.pdf"))});
    ASSERT_TRUE(controller->isShown());
    ASSERT_FALSE(host.restored.isEmpty());
    // With no saved settings the run must still restore something. Skipping the restore would
    // leave 7 copies in the panes and print the user's document with them.
    EXPECT_EQ(host.restored.last(), std::optional<QVariantMap>(host.defaults));
    EXPECT_EQ(host.values, host.defaults);
    EXPECT_EQ(jobName.mode, QStringLiteral("Auto"));
    EXPECT_TRUE(jobName.name.isEmpty());
    controller->printButton();
    // The queue still holds the droplet's job, so the user's job is the second and is read with
    // last().
    ASSERT_EQ(queue.jobs.size(), 2);
    EXPECT_EQ(queue.jobs.last().options->value(QStringLiteral("Copies")), QStringLiteral("1"));
    EXPECT_EQ(queue.jobs.last().destination->nbpObject(), QStringLiteral("LobpressPrinter"));
}

// Two direct runs on one controller, each with its own destination. The popup ends with one entry,
// so the second run's destination takes the place of the first and is not added to it.
TEST_F(OptionWinControllerTest, EachDropletRunOffersItsOwnDestination)
{
    controller->loadAppleScriptArguments(dropArguments({{QStringLiteral("isPrintWithoutDlg"), true}}));
    start({document(QStringLiteral("a.pdf"))});
    controller->loadAppleScriptArguments(
        {{QStringLiteral("toPrinter"), kOtherServerLine}, {QStringLiteral("isPrintWithoutDlg"), true}});
    start({document(QStringLiteral("b.pdf"))});
    ASSERT_EQ(queue.jobs.size(), 2);
    EXPECT_EQ(queue.jobs[0].destination->nbpZone(), QStringLiteral("127.0.0.1:8631"));
    EXPECT_EQ(queue.jobs[1].destination->nbpZone(), QStringLiteral("10.0.0.9:80"));
    EXPECT_EQ(state().destinationPopup.count(), 1);
}

// Closing the window counts as Cancel: the queue is freed and the owner asked to quit, once each.
// The Print that follows checks that no document of the closed run is still within reach.
TEST_F(OptionWinControllerTest, ClosingTheWindowEndsTheRun)
{
    start({handOff(kServerLine.toUtf8()), document(QStringLiteral("a.pdf"))});
    controller->windowWillClose();
    EXPECT_FALSE(controller->isShown());
    EXPECT_EQ(queue.frees, 1);
    EXPECT_EQ(owner.quits, 1);
    controller->printButton();
    EXPECT_TRUE(queue.jobs.isEmpty()) << "a closed run prints nothing";
}

// Here the print order is emptied before the option window was ever shown. Unlike a failed check,
// which brings the window up for the user, this ends the run without it.
TEST_F(OptionWinControllerTest, PrintOrderEmptiedAtTheStartOfADropletRunEndsItWithoutWindow)
{
    controller->loadAppleScriptArguments(dropArguments({{QStringLiteral("isPrintWithoutDlg"), true}}));
    start({document(QStringLiteral("a.pdf")), document(QStringLiteral("b.pdf"))});
    ASSERT_TRUE(printOrder.isOpen());
    printOrder.finish(1, {});
    EXPECT_FALSE(controller->isShown()) << "the dropped run does not come back as an empty window";
    EXPECT_TRUE(queue.jobs.isEmpty());
    EXPECT_EQ(queue.starts, 0);
    EXPECT_GE(owner.quits, 1);
}

TEST_F(OptionWinControllerTest, JobPasswordThatCannotBeEncryptedIsNeverQueued)
{
    const QByteArray previous = qgetenv("LOBPRESS_ENCRYPTION_KEY_FILE");
    // Names a key file that does not exist, so encrypting the job password has to fail. The former
    // value is put back right after Print, before the expectations.
    qputenv("LOBPRESS_ENCRYPTION_KEY_FILE", QString(dir + QStringLiteral("/no-such.key")).toUtf8());
    start({handOff(), document(QStringLiteral("a.pdf"))});
    // Put into the host after the window opened, so the password is met when Print gathers the
    // values.
    host.values.insert(QStringLiteral("SecurityPrintPassword"), QStringLiteral("62"));
    controller->printButton();
    qputenv("LOBPRESS_ENCRYPTION_KEY_FILE", previous);
    EXPECT_TRUE(queue.jobs.isEmpty()) << "the server would get an empty password";
    EXPECT_TRUE(controller->isShown());
    EXPECT_EQ(alerts.requests().size(), 1u) << "the user is told why";
}

// --- a droplet's profile and options ----------------------------------------------------

/// A system whose preferred language is Japanese.
struct JapanesePreferences : SharedPreferences
{
    // The one answer this test changes; everything else keeps the behaviour of SharedPreferences.
    bool isJapanesePreferred() const override { return true; }
};

// A droplet sends a yen sign as the backslash it was escaped to; a Japanese system
// turns it back before looking for the profile, any other takes the name as it is.
TEST_F(OptionWinControllerTest, DropletProfileBackslashIsTheYenSignOnAJapaneseSystem)
{
    // The escape takes exactly four hex digits, so the K after it is a letter of its own.
    const QString yenTitle = QStringLiteral("Cyan\u00A5K");
    const QString profile = AppPreference::sharedInstance().firstProfileFolder(true) + u'/' + yenTitle
                            + QStringLiteral(".cps");
    // The file says NAME=Cyan, while the title expected below is the file's name without its
    // extension. The profile is therefore looked up by file name and not by the name written
    // inside.
    ASSERT_TRUE(testenv::writeFile(profile, "NAME=Cyan\r\n"));
    // The same command runs on both kinds of system with the same profile on disk. On the Japanese
    // one, Cyan\K becomes the title with the yen sign and is found; on the other it matches
    // nothing and item 0 is selected.
    for (const bool japanese : {true, false}) {
        // Declared ahead of the controller that works with a pointer to it, so it is destroyed
        // after that controller.
        JapanesePreferences japanesePreferences;
        OptionWinServices services = servicesWith(host);
        if (japanese)
            services.preferences = &japanesePreferences;
        // A controller of its own for each pass, because the preferences are handed over with the
        // services when it is built.
        Controller droplet(services);
        droplet.loadAppleScriptArguments(dropArguments({{QStringLiteral("profileName"), QStringLiteral("Cyan\\K")}}));
        QStringList paths{document(QStringLiteral("a.pdf"))};
        droplet.startToShowWindow(paths);
        const PopupState &popup = droplet.windowState().profilePopup;
        if (japanese)
            EXPECT_EQ(popup.selectedTitle(), yenTitle);
        else
            EXPECT_EQ(popup.selectedIndex, 0) << "no profile is named with a backslash";
        droplet.cancelButton();
    }
    // The profile lies in a profile folder shared through AppPreference and not in the fixture, so
    // it is removed here to keep it out of the profile lists of later tests.
    QFile::remove(profile);
}

// The droplet's options replace the saved ones for its run, also when they do not
// read as a dictionary: the run then restores none of them, never the saved ones.
TEST_F(OptionWinControllerTest, DropletOptionTextThatIsNoDictionaryRestoresAnEmptyOne)
{
    // The saved options serve as a marker: Copies can appear among the restored values only if the
    // run fell back on them.
    defaults->setObject(QStringLiteral("printOption"), QVariantMap{{QStringLiteral("Copies"), QStringLiteral("7")}});
    // Three ways to be no dictionary: text that is no property list, no text, and a well-formed
    // property list whose root is an array.
    const QString texts[] = {QStringLiteral("not a property list"), QString(),
                             QStringLiteral("<plist version=\"1.0\"><array/></plist>")};
    for (const QString &text : texts) {
        // The Cancel at the end of the pass before restores values too, so the record is emptied
        // for last() to speak of this run.
        host.restored.clear();
        controller->loadAppleScriptArguments(dropArguments({{QStringLiteral("printOption"), text}}));
        start({document(QStringLiteral("a.pdf"))});
        ASSERT_FALSE(host.restored.isEmpty()) << text.toStdString();
        // The value has to be present and without Copies. An empty optional would mean that no
        // options were given, which is a different case from options that could not be read.
        ASSERT_TRUE(host.restored.last().has_value()) << text.toStdString();
        EXPECT_FALSE(host.restored.last()->contains(QStringLiteral("Copies"))) << text.toStdString();
        controller->cancelButton();
    }
}

} // namespace

// --- runs that meet ------------------------------------------------------------------

struct NoDestinationCase
{
    const char *name;
    std::optional<QString> toPrinter; ///< nullopt: the command carries none
    int documents;
};

void PrintTo(const NoDestinationCase &c, std::ostream *os)
{
    *os << c.name;
}

class OptionWinNoDestinationTest : public OptionWinControllerTest,
                                   public ::testing::WithParamInterface<NoDestinationCase>
{};

// A direct run has no window in which a missing destination could be chosen, so it is refused as a
// whole: one alert, no window and no active run left behind. The owner still gets its end and its
// quit.
TEST_P(OptionWinNoDestinationTest, DirectRunIsRefusedWithAMessageBeforeAnythingIsQueued)
{
    const NoDestinationCase &c = GetParam();
    QVariantMap arguments{{Controller::kPrintWithoutDlgKey, true}};
    // Leaves the key out when the case has no text, so a missing argument and an empty one are
    // tested apart.
    if (c.toPrinter)
        arguments.insert(Controller::kToPrinterKey, *c.toPrinter);
    controller->loadAppleScriptArguments(arguments);
    QStringList docs;
    for (int i = 0; i < c.documents; ++i)
        docs << document(QStringLiteral("doc%1.pdf").arg(i));
    start(docs);

    EXPECT_TRUE(queue.jobs.isEmpty());
    EXPECT_EQ(queue.starts, 0);
    EXPECT_TRUE(printOrder.shown.isEmpty()) << "refused before the print order is asked";
    EXPECT_FALSE(controller->isShown());
    EXPECT_FALSE(controller->isRunActive());
    ASSERT_EQ(alerts.requests().size(), 1u);
    const auto &alert = alerts.requests().front();
    EXPECT_TRUE((alert.messageText + alert.informativeText).contains(QStringLiteral("names no destination")))
        << (alert.messageText + alert.informativeText).toStdString();
    EXPECT_EQ(owner.ends, 1);
    EXPECT_EQ(owner.quits, 1) << "a droplet that launched the program lets it quit";
}

// EmptyPrinterText brings two documents because only a run of several would ask for the print
// order; with one, the check that it was not asked would prove nothing. PrinterWithoutAddress
// starts with a tab, so its first field is empty although queue and title are filled in.
INSTANTIATE_TEST_SUITE_P(Droplet, OptionWinNoDestinationTest,
                         ::testing::Values(NoDestinationCase{"NoPrinterArgument", std::nullopt, 1},
                                           NoDestinationCase{"EmptyPrinterText", QStringLiteral(""), 2},
                                           NoDestinationCase{
                                               "PrinterWithoutAddress",
                                               QStringLiteral("\thttp\tLobpressPrinter\t0\t0\tNo address"), 1}),
                         [](const auto &param) { return std::string(param.param.name); });

TEST_F(OptionWinControllerTest, DirectRunGathersForItsOwnDocumentsFileType)
{
    // An earlier run showed a PNG document; the droplet's run queues a PDF.
    const QString png = document(QStringLiteral("shown.png"),
                                 QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, '\0'));
    const QString pdf = document(QStringLiteral("direct.pdf"));
    // Both types are asked from the real file-type service, so the test depends on no fixed
    // numbers.
    const int pngType = fileTypes.fileTypeFromPath(png);
    const int pdfType = fileTypes.fileTypeFromPath(pdf);
    // Guards the test itself: if both files had the same type, the last expectation would hold
    // even for a run that gathered for the wrong document.
    ASSERT_NE(pngType, pdfType);
    start({handOff(), png});
    controller->cancelButton();

    // Drops what the PNG run recorded, so the entries checked below come from the droplet's run.
    host.gatheredFileTypes.clear();
    controller->loadAppleScriptArguments(dropArguments({{Controller::kPrintWithoutDlgKey, true}}));
    start({pdf});
    ASSERT_EQ(queue.paths(), QStringList{pdf});
    ASSERT_FALSE(host.gatheredFileTypes.isEmpty());
    EXPECT_EQ(host.gatheredFileTypes.last(), pdfType);
}

// One controller goes through two runs while more documents arrive. An arrival is taken in only
// while no document of the run is confirmed and the run is not a droplet's; otherwise it stays in
// the caller's list, which is how the caller learns that it must offer it again.
TEST_F(OptionWinControllerTest, DocumentsArrivingMidRunJoinItOnceOrWaitForTheNext)
{
    const QString a = document(QStringLiteral("a.pdf"));
    const QString b = document(QStringLiteral("b.pdf"));
    const QString c = document(QStringLiteral("c.pdf"));
    const QString d = document(QStringLiteral("d.pdf"));
    start({handOff(), a, b});
    ASSERT_EQ(state().fileName, QStringLiteral("a.pdf"));

    // Before the user has confirmed any document, an arrival joins the run.
    QStringList arrivals{c};
    controller->startToShowWindow(arrivals);
    EXPECT_TRUE(arrivals.isEmpty()) << "the run takes the document";
    EXPECT_EQ(controller->filePathArray(), (QStringList{a, b, c}));
    EXPECT_EQ(state().fileName, QStringLiteral("a.pdf")) << "the document on show stays";

    // Once one is confirmed, Cancel would drop it with the newcomer: it waits.
    controller->printButton();
    ASSERT_EQ(state().fileName, QStringLiteral("b.pdf"));
    arrivals = QStringList{d};
    controller->startToShowWindow(arrivals);
    EXPECT_EQ(arrivals, QStringList{d}) << "waits for a run of its own";
    EXPECT_EQ(controller->filePathArray(), (QStringList{a, b, c}));
    // Queues b.pdf and c.pdf with one Print. The result a, b, c shows that the joined document is
    // printed and that d.pdf, left waiting, is not.
    controller->clickedIsSameSettingForNext(true);
    controller->printButton();
    EXPECT_EQ(queue.paths(), (QStringList{a, b, c})) << "each document once";
    EXPECT_FALSE(controller->isRunActive());
    // A set keeps each run number once, so a size of 1 means that all three jobs carry the same
    // number, the joined document included.
    const QSet<quint64> runs{queue.jobs[0].run, queue.jobs[1].run, queue.jobs[2].run};
    EXPECT_EQ(runs.size(), 1) << "one run";

    // A droplet's run keeps to its own documents and arguments.
    controller->loadAppleScriptArguments(dropArguments({}));
    start({a});
    ASSERT_TRUE(controller->isShown());
    // These arguments arrive while the droplet's window is open. They must not replace those of
    // the current run, which is why the flag is expected to be missing from them below.
    controller->loadAppleScriptArguments({{Controller::kPrintWithoutDlgKey, true}});
    arrivals = QStringList{c};
    controller->startToShowWindow(arrivals);
    // No document of this run is confirmed yet, the state in which c.pdf joined the first run. It
    // is kept out here because the run belongs to a droplet.
    EXPECT_EQ(arrivals, QStringList{c}) << "waits for the next run";
    EXPECT_FALSE(controller->appleScriptArguments()->contains(Controller::kPrintWithoutDlgKey));
    controller->printButton();
    EXPECT_EQ(owner.ends, 2);
    // Three jobs from the first run and one from the droplet's; c.pdf is not queued a second time.
    EXPECT_EQ(queue.jobs.size(), 4);
}
