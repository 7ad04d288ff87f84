#pragma once
// The job tasks' common ground: the two sets of one-way messages between the job
// queue (main thread) and a job's task (its own worker thread), the connection that
// carries them, and TaskObject, the numbered-step machine the three job tasks
// build on.
//
// Every message is a queued call executed on the receiving thread, in the order it
// was posted, between the receiver's steps. The sender never waits. A message to a
// side that has gone away (a task that has ended, a queue that was destroyed) is
// dropped.

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class QThread;
class QTimer;
class TaskObject;
class TaskMethods;
class taskInfo;
namespace platform {
class Exception;
}

/// A job as its task holds it: shared with the queue, read-only, alive until both
/// have let it go (the queue may drop it while the task still runs).
using TaskJob = std::shared_ptr<const taskInfo>;

/// What a task tells the queue about its job (notifyJobState).
enum class JobState : qint32 {
    ShowWindow = 1,     ///< centre the progress window and bring it to the front
    Ended = 2,          ///< the job has ended: close the window, start the next job
    DropQueuedJobs = 3, ///< the job failed: drop every job queued after it
};

/// The progress window's captions (setCaption).
enum class CaptionSlot : qint32 {
    Title = 0,    ///< the window title
    FileName = 1, ///< the document path (the window shows its display name)
    Size = 2,     ///< bytes done of the whole
    Status = 3,   ///< what the task is doing
};

/// Messages from a task to the queue.
class TaskController
{
public:
    virtual ~TaskController() = default;
    /// The task is connected: \a task is the queue's proxy for it.
    virtual void setServer(const std::shared_ptr<TaskMethods> &task, qint32 tag) = 0;
    /// A state other than the named ones is ignored.
    virtual void notifyJobState(JobState state) = 0;
    /// A slot other than the named ones is ignored.
    virtual void setCaption(const QString &caption, CaptionSlot slot) = 0;
    virtual void setProgress(double value) = 0;
    virtual void setProgressMax(double value) = 0;
    virtual void setProgressIndeterminate(bool indeterminate) = 0;
    virtual void setProgressAnimation(bool animate) = 0;
};

/// Messages from the queue to a task.
class TaskMethods
{
public:
    virtual ~TaskMethods() = default;
    /// The job to run.
    virtual void setJob(const TaskJob &job) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void cancel() = 0;
    /// Ends the connection and, with it, the worker thread.
    virtual void exitThread() = 0;
};

namespace taskdetail {
struct Channel;
}

/// The main side's end of one job's connection. It owns the worker thread. The
/// controller it was started for receives the task's messages on the main thread.
class TaskConnection
{
public:
    using TaskFactory = std::function<TaskObject *(qint32 tag)>;

    /// Starts a worker thread, creates the task there with \a factory and has it
    /// send setServer(proxy, tag) to \a controller, whose messages are then handled
    /// on the calling (main) thread while this connection lives.
    TaskConnection(const TaskFactory &factory, qint32 tag, TaskController *controller);
    /// Invalidates both directions, ends the worker thread and waits for it.
    ~TaskConnection();
    TaskConnection(const TaskConnection &) = delete;
    TaskConnection &operator=(const TaskConnection &) = delete;

    /// Sends exitThread; the thread ends once the task has handled it.
    void invalidate();
    /// Whether the worker thread has ended.
    bool isFinished() const;

private:
    std::shared_ptr<taskdetail::Channel> m_channel;
    QThread *m_thread = nullptr;
};

/// Base of the job tasks: one per job, living on the job's worker thread. The step
/// loop calls doCalculationStep() after delayBetweenSteps() seconds, again and again,
/// until the progress reaches the maximum or the loop is stopped. A loop that ends
/// by its progress always leaves the queue told that the job has ended, so that the
/// queue goes on whatever the task's progress did.
class TaskObject : public QObject, public TaskMethods
{
    Q_OBJECT
public:
    /// Starts a worker thread for a task of class T (tag 0 for the queue's jobs).
    template <class T>
    static std::unique_ptr<TaskConnection> startWorkThreadWithTag(qint32 tag, TaskController *controller)
    {
        return std::make_unique<TaskConnection>([](qint32 t) -> TaskObject * { return new T(t); }, tag, controller);
    }

    explicit TaskObject(qint32 tag = 0);
    ~TaskObject() override;

    // TaskMethods (called on the worker thread)
    void setJob(const TaskJob &job) override;
    void start() override;
    void stop() override;
    void pause() override;
    void resume() override;
    void cancel() override;
    void exitThread() override;

    double maxProgress() const { return m_maxProgress; }
    double curProgress() const { return m_curProgress; }
    void setMaxProgress(double value);
    /// Stores the value; tells the queue only when \a withBar is true.
    void setCurProgress(double value, bool withBar);
    qint32 tag() const { return m_tag; }
    bool isRunning() const { return m_isRunning; }

    /// Becomes true on the queue's thread as soon as the queue cancels the job, while
    /// the cancel message itself is handled only between steps: a step that blocks
    /// (a tool that stopped answering) watches it to give up. Never null.
    std::shared_ptr<const std::atomic_bool> cancelRequestedFlag() const;

    /// The queue, reached over the connection (never null; silent once the queue
    /// has gone).
    TaskController *parent() const { return m_parent; }

protected:
    // Hooks of the task classes.
    virtual void doSetJob(const TaskJob &job);
    virtual void doCalculationStep();
    virtual float delayBetweenSteps() const;
    virtual void doCancel();

    /// Shows the exception with ExceptionAlert on the main thread and waits until it
    /// has been dismissed (or the queue has gone).
    void showExceptionAlertAndWait(const platform::Exception &exception);

    void _calculate();
    void _uncalculate();

    // The steps the job tasks have in common.

    /// Runs one step of a task; whatever it raises reaches \a fail as a platform
    /// exception (a standard one as "Exception" with its message).
    static void runStep(const std::function<void()> &step,
                        const std::function<void(const platform::Exception &)> &fail);
    /// Shows the progress window for the document at \a documentPath, with empty size
    /// and status captions and a busy bar until the document has been measured.
    void _showProgressWindow(const QString &documentPath);
    /// Switches the bar between busy (indeterminate and animated) and measured.
    void _setProgressBusy(bool busy);
    /// Sets the status caption to the localized text of \a key.
    void _setStatusCaption(const QString &key);
    /// Starts the bar over for a document of \a length bytes.
    void _measureProgress(quint64 length);
    /// Shows \a done of \a total bytes on the bar and in the size caption, which ends
    /// with the localized text of \a suffixKey.
    void _reportBytesDone(quint64 done, quint64 total, const QString &suffixKey);
    /// Shows the failure's alert, waits for it, then has the queue drop the next jobs.
    /// The job then counts as failed.
    void _reportFailure(const platform::Exception &exception);
    /// Fills the bar (the bar of a job that was cancelled or failed stays where it
    /// was) and ends the job.
    void _finishJob(bool canceled);
    bool hasFailed() const { return m_hasFailed; }
    /// Raises the error of a document that could not be read.
    [[noreturn]] static void raiseReadError(const QString &documentPath);

    /// Whether a progress report is due: \a force, or more than a second since the
    /// last report of any job of the process. Marks the report as made when due.
    static bool progressReportDue(bool force);

private:
    void _calculationStep();

    double m_curProgress = 0;
    double m_maxProgress = 100;
    qint32 m_tag = 0;
    bool m_isPaused = false;
    bool m_isRunning = false;
    bool m_hasFailed = false;
    TaskController *m_parent = nullptr;
    QTimer *m_stepTimer = nullptr;

    friend class TaskConnection;
    friend struct taskdetail::Channel;
    std::shared_ptr<taskdetail::Channel> m_channel;
};
