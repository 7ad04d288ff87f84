#pragma once
// The job queue of Lobpress and the state of its progress window. The option
// window appends one job per document and starts the queue; the queue runs the
// jobs one after another, each as a task on a worker thread of its own, and shows
// what the running task reports. The window itself is a thin view
// (ui/ProgressWindow) that follows the signals below; the controller runs headless.

#include "Lobpress/jobs/TaskObject.h"
#include "Lobpress/jobs/taskInfo.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ProgressWinController : public QObject, public TaskController
{
    Q_OBJECT
public:
    /// The completion selector: performed once the queue has run dry.
    using Completion = std::function<void(ProgressWinController *controller)>;
    /// Chooses the task class of a job (the default picks the job-file, HTTP or
    /// AppleTalk task); tests may start their own.
    using TaskStarter = std::function<std::unique_ptr<TaskConnection>(const taskInfo &job, TaskController *controller)>;

    /// The answers of showAlertAndCancelIfNeed.
    static constexpr int kAlertAbort = 1;
    static constexpr int kAlertContinue = 0;
    static constexpr int kAlertFailed = -2;
    /// The one-shot timers that close the window and start the next job.
    static constexpr int kQueueTimerMs = 100;

    /// What the progress window shows; the view reads it after each changed().
    struct WindowState
    {
        bool visible = false;
        bool cancelEnabled = true;
        QString title;
        QString fileName; ///< display name of the document
        QString size;
        QString status;
        double progress = 0;
        double progressMax = 100;
        bool indeterminate = false;
        bool animating = false;
    };

    static ProgressWinController &sharedInstance();

    ProgressWinController();
    ~ProgressWinController() override;

    /// Names no run: jobs appended without one belong together.
    static constexpr quint64 kNoRun = 0;

    /// Appends a job of \a run. Jobs may be appended while the queue runs.
    void addJobInfo(const QString &path, const DestinationInfoPtr &destination,
                    const std::optional<QVariantMap> &printOption, bool useServerSetting, bool saveToFile,
                    quint64 run = kNoRun);
    /// Starts the queue unless a job is running. A given target and selector replace
    /// the previous pair; a null target or selector keeps it. The selector is not
    /// performed once the target has been destroyed.
    void startJobs(QObject *target, Completion selector);
    /// Drops every job that has not started; a running job stays with its task
    /// until it has ended.
    void freeAllJobs();
    /// Drops the jobs of \a run that have not started; other runs' jobs stay queued.
    void freeJobsOfRun(quint64 run);
    /// Drops one job of \a run for \a path that has not started (the last one queued
    /// for it). False when the run has no such job: it has started or is sent.
    bool freeWaitingJob(quint64 run, const QString &path);
    /// True from the start of a job until the last queued job's task has reported
    /// its end; the queue's own tidying after that (closing the window, ending the
    /// worker) does not count.
    bool isSending() const { return m_isSending; }
    /// The queued jobs; index 0 is the running one.
    const std::vector<std::shared_ptr<taskInfo>> &jobList() const { return m_jobList; }

    /// Pauses the task, asks "Abort or Continue?" with the job text of \a key, cancels
    /// the task on Abort (or a failed panel) and resumes it. Answers kAlertAbort,
    /// kAlertContinue or kAlertFailed.
    int showAlertAndCancelIfNeed(const QString &key);
    /// The Cancel button's action.
    void cancelButton();

    /// The labels of the window ("File: ", "Size: ", "Status: ") and the button title.
    /// Every text the queue shows comes from the job texts, as the tasks' do.
    QString titleFileName() const;
    QString titleSize() const;
    QString titleStatus() const;
    QString cancelTitle() const;
    const WindowState &windowState() const { return m_window; }

    void setTaskStarterForTesting(TaskStarter starter);

    // TaskController (main thread)
    void setServer(const std::shared_ptr<TaskMethods> &task, qint32 tag) override;
    void notifyJobState(JobState state) override;
    void setCaption(const QString &caption, CaptionSlot slot) override;
    void setProgress(double value) override;
    void setProgressMax(double value) override;
    void setProgressIndeterminate(bool indeterminate) override;
    void setProgressAnimation(bool animate) override;

signals:
    /// Some part of windowState() changed.
    void changed();
    /// The window is to be centred and brought to the front as key window.
    void bringToFront();
    /// The running job's task has reported its end (isSending() already tells
    /// whether another job follows).
    void jobEnded();

private:
    void _startOneTask();
    void _closeProgressWindow();
    void _callTaskEndNotify();
    /// Drops the queued jobs after the running one that belong to its run.
    void _freeNextJobs();
    /// The index of the first job that may be dropped: 1 while a task holds job 0.
    std::size_t firstWaitingJob() const;
    void eraseJobsOfRun(std::size_t from, quint64 run);
    std::unique_ptr<TaskConnection> startTaskFor(const taskInfo &job);

    WindowState m_window;
    std::shared_ptr<TaskMethods> m_task;
    std::unique_ptr<TaskConnection> m_connection;
    std::unique_ptr<TaskConnection> m_endedConnection; // released at the next queue timer
    std::vector<std::shared_ptr<taskInfo>> m_jobList;
    bool m_isSending = false;
    QPointer<QObject> m_targetForNotify;
    Completion m_selectorForNotify;
    TaskStarter m_taskStarter;
    bool m_closePending = false;
    /// The ended task is being let go (from its end until the next job may start):
    /// a start asked for meanwhile is left to the queue's own timer.
    bool m_tidying = false;
};
