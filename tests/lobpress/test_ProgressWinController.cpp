// The job queue: jobs run in turn, each on a worker thread of its own, reached only
// through queued one-way messages; cancel with Abort/Continue; completion once.

#include "JobTestSupport.h"
#include "support/SpinUntil.h"
#include "Lobpress/jobs/ProgressWinController.h"
#include "Lobpress/jobs/SaveFileTask.h"

#include "platform/Alert.h"
#include "platform/Exception.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

// Runs the job queue with scripted tasks in place of real ones, then tries the task connection
// underneath on its own. The fixture's starter makes a ScriptTask for each job the queue starts;
// the task writes its events into a RunLog from its worker thread, and the tests compare a
// snapshot of that log on the main thread with the counts of starts and completions. A typical
// test queues jobs, starts the queue, spins the event loop until the completion has come, and
// settles the queue before the last checks. The connection tests put a Recorder in the queue's
// place.
inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << list.join(" | ").toStdString();
}

namespace {

// An upper limit for a wait, not a delay: it is spent in full only when the awaited condition does
// not come true.
constexpr int kWaitMs = 10000;

/// Waits until the queue has wound down (nothing sent, no job, window closed) and the
/// timers it set on the way have run: a timer of the queue's own interval, set after
/// them, fires after them. What a test asserts next can then no longer change.
void settle(const ProgressWinController &controller)
{
    // A fatal assertion in a helper leaves only the helper, so after a timeout the calling test
    // still goes on to its own checks, with the failure already recorded.
    ASSERT_TRUE(testenv::spinUntil(
        [&] { return !controller.isSending() && controller.jobList().empty() && !controller.windowState().visible; },
        kWaitMs));
    // The timer is bound to this object: if the wait below gives up, the object dies with the
    // function and the timer can no longer write to the local flag.
    QObject context;
    bool fired = false;
    QTimer::singleShot(ProgressWinController::kQueueTimerMs, &context, [&fired] { fired = true; });
    ASSERT_TRUE(testenv::spinUntil([&] { return fired; }, kWaitMs));
}

/// Hands on what other threads posted before now.
void deliverPosted()
{
    // Without arguments this delivers what is queued for objects of the calling thread, so it has
    // to be called on the main thread.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

/// Runs the event loop for a while: only where a test watches for something that must
/// not happen while an alert is up, which no state tells.
void idleFor(int ms)
{
    // The condition is never true, so the spin lasts for the whole time; its result would be a
    // plain false and is ignored.
    testenv::spinUntil([] { return false; }, ms);
}

// What the scripted tasks did, seen from every thread.
struct RunLog
{
    // Guards both lists below, which the workers append to while the main thread looks on.
    std::mutex mutex;
    QStringList events;
    // One entry for each started task, in order of starting. The pointers are only compared, so it
    // does not matter that a thread may have ended by then.
    QList<QThread *> threads;

    void add(const QString &event)
    {
        std::lock_guard lock(mutex);
        events << event;
    }
    // Gives a copy taken under the lock, so a test can compare it while workers go on adding
    // events.
    QStringList snapshot()
    {
        std::lock_guard lock(mutex);
        return events;
    }
};

// Each task takes its own copy when it is made, so a test sets these before it starts the queue.
// With 3 steps a task is stepped five times: once to start, three times for progress, once to end.
struct ScriptOptions
{
    int steps = 3;            // progress steps between showing the window and ending
    float delay = 0.0f;       // seconds between steps
    bool endTwice = false;    // report the end of the job twice
    bool raiseInStep = false; // raise in the first progress step and show the alert
    bool overshoot = false;   // the progress runs past its end before the job says it ended
};

// A task of the queue's own kind: window, steps, end; cancel jumps to the end.
class ScriptTask : public TaskObject
{
public:
    ScriptTask(qint32 tag, RunLog *log, ScriptOptions options) : TaskObject(tag), m_log(log), m_options(options) {}

protected:
    void doSetJob(const TaskJob &job) override { m_job = job; }
    float delayBetweenSteps() const override { return m_options.delay; }
    // Does not report the end itself. It moves the counter past the last progress step, so with 40
    // steps it becomes 41 and the next step takes the end branch: a cancelled job logs "cancel"
    // and then "end".
    void doCancel() override
    {
        m_log->add(QStringLiteral("cancel ") + name());
        m_step = m_options.steps + 1;
    }
    // One call is one step, and m_step tells which: 0 shows the window, 1 to steps move the bar,
    // anything above ends the job.
    void doCalculationStep() override
    {
        if (m_step == 0) {
            {
                // The lock has a block of its own because add() below takes the same mutex, which
                // is not recursive; holding it across that call would lock the thread against
                // itself.
                std::lock_guard lock(m_log->mutex);
                m_log->threads << QThread::currentThread();
            }
            m_log->add(QStringLiteral("start ") + name());
            parent()->notifyJobState(JobState::ShowWindow);
            // The job must have been set before the first step: name() copes with a missing job,
            // this line does not.
            parent()->setCaption(m_job->srcFilePath(), CaptionSlot::FileName);
            // The task's own goal, which decides when the stepping stops. It stays unreached until
            // the end branch sets the progress to 1; the bar in the window is fed separately
            // through the parent.
            setMaxProgress(1);
        } else if (m_step <= m_options.steps) {
            if (m_step == 1 && m_options.raiseInStep) {
                // Blocks the worker until the alert has been answered, so "after alert" in the log
                // marks the moment the worker was let go.
                showExceptionAlertAndWait(platform::Exception(QStringLiteral("Boom"), QStringLiteral("msgBoom")));
                m_log->add(QStringLiteral("after alert ") + name());
                // Drops the jobs still waiting; this task itself goes on through its remaining
                // steps and ends in the usual way.
                parent()->notifyJobState(JobState::DropQueuedJobs);
            }
            if (m_step == 1 && m_options.overshoot) {
                m_log->add(QStringLiteral("overshoot ") + name());
                // 2 is past the goal of 1, so the stepping stops after this step and the end
                // branch is not reached: the log shows "overshoot" but no "end".
                setCurProgress(2, true);
            }
            parent()->setProgress(m_step);
        } else {
            m_log->add(QStringLiteral("end ") + name());
            // The end is reported before the progress reaches its goal, while the task is still
            // being stepped.
            parent()->notifyJobState(JobState::Ended);
            // The second report follows directly behind the first, so it reaches the queue when
            // this job's end has already been told.
            if (m_options.endTwice)
                parent()->notifyJobState(JobState::Ended);
            setCurProgress(1, false);
        }
        ++m_step;
    }

private:
    // The placeholder keeps the log usable for a task that has not been given a job.
    QString name() const { return m_job ? m_job->srcFilePath() : QStringLiteral("?"); }
    RunLog *m_log;
    ScriptOptions m_options;
    TaskJob m_job;
    int m_step = 0;
};

class ProgressWinControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Replaces the choice of a real task: the job's details are ignored here and each start
        // gives a ScriptTask. The counter tells starts, not queued jobs, which is how tests notice
        // a start too many or a job that was dropped.
        controller.setTaskStarterForTesting([this](const taskInfo &, TaskController *c) {
            ++started;
            return std::make_unique<TaskConnection>(
                [this](qint32 tag) -> TaskObject * { return new ScriptTask(tag, &log, options); }, 0, c);
        });
    }

    // The last false keeps these jobs off the save panel. No run is named, so jobs added here all
    // belong to the same default run.
    void addJobs(const QStringList &paths)
    {
        for (const QString &path : paths)
            controller.addJobInfo(path, DestinationInfo::create(), QVariantMap(), false, false);
    }

    // Counts completions instead of noting just one, so that a completion told twice shows up as
    // 2.
    void start()
    {
        controller.startJobs(&target, [this](ProgressWinController *c) {
            EXPECT_EQ(c, &controller);
            ++completions;
        });
    }

    // The log and the options stand before the controller and are therefore destroyed after it;
    // tasks started by the controller write to this log.
    RunLog log;
    ScriptOptions options;
    ProgressWinController controller;
    QObject target;
    int completions = 0;
    int started = 0;
    // Takes the answers a test queues for its alerts and keeps the requests, so no alert waits for
    // a user.
    platform::ScriptedAlertPresenter alerts;
};

TEST_F(ProgressWinControllerTest, RunsJobsInTurnOnWorkerThreadsAndCompletesOnce)
{
    int fronts = 0;
    // Expected once for each job, so 2 at the end for the two jobs queued here.
    QObject::connect(&controller, &ProgressWinController::bringToFront, [&] { ++fronts; });
    addJobs({"/doc/one.pdf", "/doc/two.pdf"});
    start();
    // Checked before the event loop has run again, so this rests on what starting the queue does
    // by itself, not on a message from the task.
    EXPECT_TRUE(controller.isSending()) << "set as soon as the job starts";

    ASSERT_TRUE(testenv::spinUntil([&] { return completions == 1; }, kWaitMs));
    // A wrong second completion would come after the first; settling gives it time to arrive
    // before the count is checked.
    settle(controller);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(log.snapshot(),
              (QStringList{"start /doc/one.pdf", "end /doc/one.pdf", "start /doc/two.pdf", "end /doc/two.pdf"}));
    // Fatal on purpose, since the lines below index both entries.
    ASSERT_EQ(log.threads.size(), 2);
    EXPECT_NE(log.threads[0], QCoreApplication::instance()->thread());
    EXPECT_NE(log.threads[1], QCoreApplication::instance()->thread());
    EXPECT_NE(log.threads[0], log.threads[1]);
    EXPECT_EQ(fronts, 2);
    EXPECT_FALSE(controller.isSending());
    EXPECT_TRUE(controller.jobList().empty());
    EXPECT_FALSE(controller.windowState().visible);
    // The window state keeps its last texts after closing. The task sent the whole path
    // "/doc/two.pdf" and the state holds just its last part.
    EXPECT_EQ(controller.windowState().fileName, QStringLiteral("two.pdf"));
}

TEST_F(ProgressWinControllerTest, AStartWhileRunningIsIgnoredAndLaterJobsStillRun)
{
    // Spreads the three progress steps over some time, so that the second job can be added while
    // the first is still running.
    options.delay = 0.01f;
    addJobs({"/doc/one.pdf"});
    start();
    start(); // before the task has reported in
    ASSERT_TRUE(testenv::spinUntil([&] { return log.snapshot().contains("start /doc/one.pdf"); }, kWaitMs));
    addJobs({"/doc/two.pdf"});
    start();

    ASSERT_TRUE(testenv::spinUntil([&] { return completions == 1; }, kWaitMs));
    settle(controller);
    EXPECT_EQ(completions, 1);
    // Three calls to start, but one task for each job: the calls made while the queue was busy
    // started nothing of their own.
    EXPECT_EQ(started, 2);
    EXPECT_EQ(log.snapshot(),
              (QStringList{"start /doc/one.pdf", "end /doc/one.pdf", "start /doc/two.pdf", "end /doc/two.pdf"}));
}

TEST_F(ProgressWinControllerTest, SendingEndsWithTheLastJobAndAStartMeanwhileRunsTheNewJobs)
{
    // What the queue tells at the moment each job's task reports its end.
    QList<bool> sendingAtEnd;
    bool appended = false;
    QObject::connect(&controller, &ProgressWinController::jobEnded, &target, [&] {
        // Read before the handler adds anything, because starting the new run turns the answer to
        // true again.
        sendingAtEnd.append(controller.isSending());
        // True only on the first call, so the handler adds one job and not another one at each
        // end.
        if (!std::exchange(appended, true)) {
            // A new run arrives while the ended job's task is still being let go.
            addJobs({"/doc/three.pdf"});
            start();
            EXPECT_TRUE(controller.isSending()) << "a job is on its way again";
        }
    });
    addJobs({"/doc/one.pdf"});
    start();
    // Both ends have to be in and the queue idle; waiting for idleness alone could succeed between
    // the first end and the new start.
    ASSERT_TRUE(testenv::spinUntil([&] { return sendingAtEnd.size() == 2 && !controller.isSending(); }, kWaitMs));
    EXPECT_EQ(sendingAtEnd, (QList<bool>{false, false})) << "no later job: not sending from the end on";
    settle(controller);
    EXPECT_EQ(log.snapshot(),
              (QStringList{"start /doc/one.pdf", "end /doc/one.pdf", "start /doc/three.pdf", "end /doc/three.pdf"}));
    EXPECT_EQ(started, 2);
    // The new run begins inside the handler of the first one's end, so the test does not fix
    // whether the two runs complete together or one by one.
    EXPECT_GE(completions, 1);

    // With a job behind it the queue goes on sending.
    sendingAtEnd.clear();
    addJobs({"/doc/four.pdf", "/doc/five.pdf"});
    start();
    ASSERT_TRUE(testenv::spinUntil([&] { return sendingAtEnd.size() == 2; }, kWaitMs));
    // When four.pdf ends, five.pdf still waits and the queue reports sending; when five.pdf ends,
    // nothing is left.
    EXPECT_EQ(sendingAtEnd, (QList<bool>{true, false}));
    settle(controller);
}

TEST_F(ProgressWinControllerTest, AWaitingJobCanBeTakenOutOfItsRunButNotTheRunningOne)
{
    options.delay = 0.01f;
    // The last argument is the run. The same path is queued in runs 1 and 2, so a match by path
    // alone would take out the wrong job.
    controller.addJobInfo("/doc/one.pdf", DestinationInfo::create(), QVariantMap(), false, false, 1);
    controller.addJobInfo("/doc/two.pdf", DestinationInfo::create(), QVariantMap(), false, false, 1);
    controller.addJobInfo("/doc/two.pdf", DestinationInfo::create(), QVariantMap(), false, false, 2);
    start();
    ASSERT_TRUE(testenv::spinUntil([&] { return log.snapshot().contains("start /doc/one.pdf"); }, kWaitMs));
    EXPECT_FALSE(controller.freeWaitingJob(1, "/doc/one.pdf")) << "being sent";
    EXPECT_FALSE(controller.freeWaitingJob(3, "/doc/two.pdf")) << "no such run";
    EXPECT_TRUE(controller.freeWaitingJob(1, "/doc/two.pdf"));
    EXPECT_FALSE(controller.freeWaitingJob(1, "/doc/two.pdf")) << "once";
    // The running job stays in the list until it ends: what is left is one.pdf at index 0 and the
    // two.pdf of run 2 at index 1.
    ASSERT_EQ(controller.jobList().size(), 2u);
    EXPECT_EQ(controller.jobList()[1]->run(), 2u) << "the other run's job stays";
    ASSERT_TRUE(testenv::spinUntil([&] { return completions == 1; }, kWaitMs));
    settle(controller);
    EXPECT_EQ(log.snapshot(),
              (QStringList{"start /doc/one.pdf", "end /doc/one.pdf", "start /doc/two.pdf", "end /doc/two.pdf"}));
}

TEST_F(ProgressWinControllerTest, ATaskWhoseProgressRanPastItsEndStillEndsItsJob)
{
    // A document that grew while it was sent once pushed the progress past its end:
    // the step loop stopped before the task said the job had ended, and the queue
    // waited for good.
    options.overshoot = true;
    addJobs({"/doc/one.pdf", "/doc/two.pdf"});
    start();
    ASSERT_TRUE(testenv::spinUntil([&] { return completions == 1; }, kWaitMs));
    // Neither job logs an "end", as the scripted end report was never reached, and yet the second
    // job starts and the run completes.
    EXPECT_EQ(log.snapshot(), (QStringList{"start /doc/one.pdf", "overshoot /doc/one.pdf", "start /doc/two.pdf",
                                           "overshoot /doc/two.pdf"}));
    EXPECT_FALSE(controller.isSending());
}

TEST_F(ProgressWinControllerTest, ARepeatedEndReportEndsOnlyItsOwnJob)
{
    // If the repeated report of one.pdf were taken for the job that is current when it arrives,
    // two.pdf would be ended before its own last step.
    options.endTwice = true;
    addJobs({"/doc/one.pdf", "/doc/two.pdf"});
    start();
    ASSERT_TRUE(testenv::spinUntil([&] { return completions == 1; }, kWaitMs));
    settle(controller);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(log.snapshot().contains("end /doc/two.pdf"));
}

// One way of answering the cancel question, with the outcome the queue should show.
struct CancelCase
{
    const char *name;
    int answer;       // the alert's button
    bool jobsDropped; // Abort, or a panel that failed
};
// Lets a failing case be printed by its name instead of as raw bytes.
void PrintTo(const CancelCase &c, std::ostream *os)
{
    *os << c.name;
}

// The fixture is already a test class, so only the parameter interface is added; TestWithParam
// would bring in a second test base.
class CancelTest : public ProgressWinControllerTest, public ::testing::WithParamInterface<CancelCase>
{};

TEST_P(CancelTest, AbortEndsTheRunningJobAndDropsTheRestContinueGoesOn)
{
    const CancelCase &c = GetParam();
    // 40 steps of 10 ms give each job at least 0.4 seconds, enough to press Cancel while the first
    // one is still running.
    options.steps = 40;
    options.delay = 0.01f;
    addJobs({"/doc/one.pdf", "/doc/two.pdf", "/doc/three.pdf"});
    // A job of another run is not part of what the user aborts.
    controller.addJobInfo("/doc/other.pdf", DestinationInfo::create(), QVariantMap(), false, false, 7);
    start();
    // A progress of 2 means the window is up and the task is among its progress steps, so the
    // cancel meets a running job.
    ASSERT_TRUE(testenv::spinUntil([&] { return controller.windowState().progress >= 2; }, kWaitMs));

    // Must be queued first: the alert is asked and answered inside cancelButton(), as the check on
    // its requests right after shows.
    alerts.queueAnswer(c.answer);
    controller.cancelButton();
    ASSERT_EQ(alerts.requests().size(), 1u);
    EXPECT_TRUE(alerts.requests().front().messageText.isEmpty());
    EXPECT_EQ(alerts.requests().front().buttons.size(), 2);
    EXPECT_EQ(controller.windowState().cancelEnabled, !c.jobsDropped);

    ASSERT_TRUE(testenv::spinUntil([&] { return completions == 1; }, kWaitMs));
    settle(controller);
    EXPECT_EQ(completions, 1);
    const QStringList events = log.snapshot();
    if (c.jobsDropped) {
        // one.pdf still logs its "end" because a cancel only jumps there. The other two jobs of
        // its run never start, while run 7 goes through without a cancel.
        EXPECT_EQ(events, (QStringList{"start /doc/one.pdf", "cancel /doc/one.pdf", "end /doc/one.pdf",
                                       "start /doc/other.pdf", "end /doc/other.pdf"}));
    } else {
        EXPECT_EQ(events, (QStringList{"start /doc/one.pdf", "end /doc/one.pdf", "start /doc/two.pdf",
                                       "end /doc/two.pdf", "start /doc/three.pdf", "end /doc/three.pdf",
                                       "start /doc/other.pdf", "end /doc/other.pdf"}));
    }
}

// The third case answers with -1, which is neither button, and expects the same outcome as Abort.
INSTANTIATE_TEST_SUITE_P(Answers, CancelTest,
                         ::testing::Values(CancelCase{"Abort", platform::AlertFirstButtonReturn, true},
                                           CancelCase{"Continue", platform::AlertSecondButtonReturn, false},
                                           CancelCase{"PanelFailed", -1, true}),
                         [](const auto &param) { return std::string(param.param.name); });

TEST_F(ProgressWinControllerTest, AStepFailureIsShownOnTheMainThreadWhileTheWorkerWaits)
{
    options.raiseInStep = true;
    addJobs({"/doc/one.pdf", "/doc/two.pdf"});
    bool onMain = false;
    QStringList eventsDuringAlert;
    // Called while the alert is up. The log is read in here, since afterwards the worker is free
    // to go on and would blur the picture.
    alerts.onAlert = [&](const platform::AlertRequest &) {
        onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
        idleFor(100); // the worker must not go on meanwhile
        eventsDuringAlert = log.snapshot();
    };
    start();
    ASSERT_TRUE(testenv::spinUntil([&] { return completions == 1; }, kWaitMs));
    EXPECT_TRUE(onMain);
    // Had the worker not been held, its "after alert" would have been logged during the 100 ms, as
    // the steps have no delay here.
    EXPECT_EQ(eventsDuringAlert, QStringList{"start /doc/one.pdf"});
    ASSERT_EQ(alerts.requests().size(), 1u);
    EXPECT_EQ(alerts.requests().front().messageText, QStringLiteral("Boom"));
    EXPECT_FALSE(log.snapshot().contains("start /doc/two.pdf")) << "state 3 drops the queued jobs";
}

TEST_F(ProgressWinControllerTest, QuestionsAndLabelsShowTheJobTexts)
{
    // The queue's texts live in the job texts' table, like the tasks' own: no raw key
    // may reach the user.
    for (const char *key : {"msgAbortSend", "msgAbortJobAndQuit"}) {
        SCOPED_TRACE(key);
        alerts.clear();
        alerts.queueAnswer(platform::AlertSecondButtonReturn);
        EXPECT_EQ(controller.showAlertAndCancelIfNeed(QString::fromLatin1(key)), ProgressWinController::kAlertContinue);
        ASSERT_EQ(alerts.requests().size(), 1u);
        // Equality alone could also hold if the lookup handed back the key for both sides; the
        // next check, that the text differs from the key, rules that out.
        EXPECT_EQ(alerts.requests().front().informativeText, jobtest::jobText(key));
        EXPECT_NE(alerts.requests().front().informativeText, QString::fromLatin1(key));
        EXPECT_EQ(alerts.requests().front().buttons,
                  (QStringList{jobtest::jobText("Abort"), jobtest::jobText("Continue")}));
    }
    alerts.clear();
    alerts.queueAnswer(platform::AlertSecondButtonReturn);
    controller.cancelButton();
    ASSERT_EQ(alerts.requests().size(), 1u);
    EXPECT_EQ(alerts.requests().front().informativeText, jobtest::jobText("msgAbortSend"));

    EXPECT_EQ(controller.titleFileName(), jobtest::jobText("File") + QStringLiteral(": "));
    EXPECT_EQ(controller.titleSize(), jobtest::jobText("Size") + QStringLiteral(": "));
    EXPECT_EQ(controller.titleStatus(), jobtest::jobText("Status") + QStringLiteral(": "));
    EXPECT_EQ(controller.cancelTitle(), jobtest::jobText("Cancel"));
}

TEST_F(ProgressWinControllerTest, EmptyingAnIdleQueueDropsEveryJob)
{
    addJobs({"/doc/one.pdf", "/doc/two.pdf"});
    // The jobs have not been started, so there is no task to stop; starting the emptied queue then
    // makes none.
    controller.freeAllJobs();
    EXPECT_TRUE(controller.jobList().empty());
    start();
    EXPECT_EQ(started, 0);
}

// The save panel of the job-file writer, answered from a script.
class ScriptedSavePanel : public JobFileSavePanel
{
public:
    // Without a value the panel counts as cancelled, which is also the state it starts in.
    std::optional<QString> answer;
    int runs = 0;
    std::optional<QString> runModal(const QString &, const QString &) override
    {
        ++runs;
        return answer;
    }
};

TEST_F(ProgressWinControllerTest, ACancelledSavePanelStillEndsTheRun)
{
    ScriptedSavePanel panel;
    SaveFileTask::setSavePanel(&panel);
    // The last true sends this job through the save panel. The second job needs no panel but
    // belongs to the same run, and is dropped with it.
    controller.addJobInfo("/doc/one.pdf", DestinationInfo::create(), QVariantMap(), false, true);
    controller.addJobInfo("/doc/two.pdf", DestinationInfo::create(), QVariantMap(), false, false);
    start();
    // The panel is a local object, so the pointer is taken back here. That is early enough because
    // the panel is asked inside start(): the counts below are checked without running the event
    // loop.
    SaveFileTask::setSavePanel(nullptr);
    EXPECT_EQ(panel.runs, 1);
    EXPECT_EQ(completions, 1) << "a run started by documents must still be able to quit";
    EXPECT_EQ(started, 0);
    EXPECT_FALSE(controller.isSending());
    EXPECT_TRUE(controller.jobList().empty());
}

TEST_F(ProgressWinControllerTest, DroppingARunsJobsKeepsTheOtherRuns)
{
    controller.addJobInfo("/doc/a1.pdf", DestinationInfo::create(), QVariantMap(), false, false, 1);
    controller.addJobInfo("/doc/b1.pdf", DestinationInfo::create(), QVariantMap(), false, false, 2);
    // Run 1 stands on both sides of run 2, so the jobs must be picked by their run and not as one
    // stretch of the list.
    controller.addJobInfo("/doc/a2.pdf", DestinationInfo::create(), QVariantMap(), false, false, 1);
    controller.freeJobsOfRun(1);
    ASSERT_EQ(controller.jobList().size(), 1u);
    EXPECT_EQ(controller.jobList().front()->srcFilePath(), QStringLiteral("/doc/b1.pdf"));
}

TEST_F(ProgressWinControllerTest, ACancelledSavePanelEndsOnlyItsOwnRun)
{
    ScriptedSavePanel panel;
    SaveFileTask::setSavePanel(&panel);
    controller.addJobInfo("/doc/one.pdf", DestinationInfo::create(), QVariantMap(), false, true, 1);
    controller.addJobInfo("/doc/other.pdf", DestinationInfo::create(), QVariantMap(), false, false, 2);
    // A second job of the cancelled run that would need the panel too: a count of 1 shows that the
    // user is not asked again.
    controller.addJobInfo("/doc/two.pdf", DestinationInfo::create(), QVariantMap(), false, true, 1);
    start();
    SaveFileTask::setSavePanel(nullptr);
    EXPECT_EQ(panel.runs, 1);
    ASSERT_TRUE(testenv::spinUntil([&] { return completions == 1; }, kWaitMs));
    settle(controller);
    EXPECT_EQ(log.snapshot(), (QStringList{"start /doc/other.pdf", "end /doc/other.pdf"}))
        << "the other run's job is sent";
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(controller.jobList().empty());
}

// ---- the connection itself ----------------------------------------------------------

struct Recorder : TaskController
{
    // The handle for calling the task. The tests keep using it after the task has ended and the
    // connection is gone, so it must stay callable for that long.
    std::shared_ptr<TaskMethods> task;
    QList<double> progress;
    // Runs parallel to progress: entry i is the thread on which value i arrived.
    QList<QThread *> threads;
    void setServer(const std::shared_ptr<TaskMethods> &t, qint32) override { task = t; }
    void notifyJobState(JobState) override {}
    void setCaption(const QString &, CaptionSlot) override {}
    void setProgress(double value) override
    {
        progress << value;
        threads << QThread::currentThread();
    }
    void setProgressMax(double) override {}
    void setProgressIndeterminate(bool) override {}
    void setProgressAnimation(bool) override {}
};

class BurstTask : public TaskObject
{
public:
    static constexpr int kMessages = 2000;
    explicit BurstTask(qint32 tag) : TaskObject(tag) {}

protected:
    // Sends the whole burst in a single step, then sets the progress to its maximum so that no
    // second step follows.
    void doCalculationStep() override
    {
        for (int i = 0; i < kMessages; ++i)
            parent()->setProgress(i);
        setCurProgress(maxProgress(), false);
    }
};

TEST(TaskConnection, MessagesArriveOnTheMainThreadInPostingOrder)
{
    Recorder recorder;
    auto connection = TaskObject::startWorkThreadWithTag<BurstTask>(0, &recorder);
    // The task's handle comes as a message as well, so nothing can be called on the task until the
    // event loop has delivered it.
    ASSERT_TRUE(testenv::spinUntil([&] { return recorder.task != nullptr; }, kWaitMs));
    recorder.task->start();
    ASSERT_TRUE(testenv::spinUntil([&] { return recorder.progress.size() == BurstTask::kMessages; }, kWaitMs));
    // The values were sent as 0, 1, 2 and so on, so each must equal its index; a lost, doubled or
    // overtaken message breaks the match.
    for (int i = 0; i < BurstTask::kMessages; ++i)
        ASSERT_EQ(recorder.progress[i], i);
    EXPECT_TRUE(std::all_of(recorder.threads.begin(), recorder.threads.end(),
                            [](QThread *t) { return t == QCoreApplication::instance()->thread(); }));

    // Ends the worker first and waits for it, so the calls below meet a task that has surely gone.
    recorder.task->exitThread();
    ASSERT_TRUE(testenv::spinUntil([&] { return connection->isFinished(); }, kWaitMs));
    // The task has ended: these are dropped, not delivered to freed memory.
    recorder.task->cancel();
    recorder.task->start();
    recorder.task->setJob(nullptr);
    connection.reset();
    recorder.task->resume();
}

class EndlessTask : public TaskObject
{
public:
    explicit EndlessTask(qint32 tag) : TaskObject(tag) {}
    // Atomic because the worker counts while the main thread reads, and static because the test
    // never gets hold of the task object itself.
    static inline std::atomic<int> steps{0};

protected:
    // Never moves the task's own progress, so the stepping goes on until someone stops it from
    // outside.
    void doCalculationStep() override
    {
        ++steps;
        parent()->setProgress(steps);
    }
};

TEST(TaskConnection, EndingTheConnectionWhileTheTaskRunsStopsItCleanly)
{
    Recorder recorder;
    auto connection = TaskObject::startWorkThreadWithTag<EndlessTask>(0, &recorder);
    ASSERT_TRUE(testenv::spinUntil([&] { return recorder.task != nullptr; }, kWaitMs));
    recorder.task->start();
    // Makes sure the worker is in the middle of its steps when the connection is ended.
    ASSERT_TRUE(testenv::spinUntil([] { return EndlessTask::steps > 10; }, kWaitMs));
    connection.reset(); // waits for the worker; its late messages are dropped
    const int seen = recorder.progress.size();
    deliverPosted(); // the worker has ended: whatever it sent is queued by now
    EXPECT_EQ(recorder.progress.size(), seen);
    // The handle outlives the connection, and a call through it must do no harm.
    recorder.task->pause();
}

} // namespace
