#include "Lobpress/jobs/ProgressWinController.h"

#include "Lobpress/jobs/JobTexts_p.h"
#include "Lobpress/jobs/SaveFileTask.h"
#include "Lobpress/jobs/SendFileTask.h"
#include "Lobpress/jobs/SendFileTaskByHttp.h"
#include "platform/Alert.h"
#include "platform/SystemLog.h"

#include <QFileInfo>
#include <algorithm>
#include <QTimer>

namespace {
const QString kLabelFormat = QStringLiteral("%1: ");

QString labelText(const QString &key)
{
    return kLabelFormat.arg(jobtext::text(key));
}
} // namespace

ProgressWinController &ProgressWinController::sharedInstance()
{
    static ProgressWinController *instance = new ProgressWinController; // kept until exit
    return *instance;
}

ProgressWinController::ProgressWinController() = default;

ProgressWinController::~ProgressWinController()
{
    // Ends the worker threads before the queue they report to goes away.
    m_task.reset();
    m_connection.reset();
    m_endedConnection.reset();
}

void ProgressWinController::addJobInfo(const QString &path, const DestinationInfoPtr &destination,
                                       const std::optional<QVariantMap> &printOption, bool useServerSetting,
                                       bool saveToFile, quint64 run)
{
    auto job = std::make_shared<taskInfo>();
    job->copyFromParam(path, destination, printOption, useServerSetting, saveToFile);
    job->setRun(run);
    m_jobList.push_back(std::move(job));
}

void ProgressWinController::startJobs(QObject *target, Completion selector)
{
    if (m_isSending)
        return;
    if (target && selector) {
        m_targetForNotify = target;
        m_selectorForNotify = std::move(selector);
    }
    if (m_tidying) {
        // The last job has ended but its task is still being let go: the queue's
        // timer starts the new jobs once it is gone, as it would start queued ones.
        m_isSending = m_jobList.size() > (m_closePending ? 1u : 0u);
        return;
    }
    _startOneTask();
}

std::size_t ProgressWinController::firstWaitingJob() const
{
    // The running job (a task has been started for it) is the task's to read until
    // the task has ended; _closeProgressWindow removes it then.
    return (m_connection != nullptr && !m_jobList.empty()) ? 1 : 0;
}

void ProgressWinController::eraseJobsOfRun(std::size_t from, quint64 run)
{
    if (from >= m_jobList.size())
        return;
    const auto ofRun = [run](const std::shared_ptr<taskInfo> &job) { return job->run() == run; };
    m_jobList.erase(std::remove_if(m_jobList.begin() + qsizetype(from), m_jobList.end(), ofRun), m_jobList.end());
}

void ProgressWinController::freeAllJobs()
{
    m_jobList.erase(m_jobList.begin() + qsizetype(firstWaitingJob()), m_jobList.end());
}

void ProgressWinController::freeJobsOfRun(quint64 run)
{
    eraseJobsOfRun(firstWaitingJob(), run);
}

bool ProgressWinController::freeWaitingJob(quint64 run, const QString &path)
{
    const auto first = m_jobList.begin() + qsizetype(firstWaitingJob());
    const auto found = std::find_if(
        m_jobList.rbegin(), std::make_reverse_iterator(first),
        [&](const std::shared_ptr<taskInfo> &job) { return job->run() == run && job->srcFilePath() == path; });
    if (found == std::make_reverse_iterator(first))
        return false;
    m_jobList.erase(std::next(found).base());
    return true;
}

QString ProgressWinController::titleFileName() const
{
    return labelText(QStringLiteral("File"));
}
QString ProgressWinController::titleSize() const
{
    return labelText(QStringLiteral("Size"));
}
QString ProgressWinController::titleStatus() const
{
    return labelText(QStringLiteral("Status"));
}
QString ProgressWinController::cancelTitle() const
{
    return jobtext::text(QStringLiteral("Cancel"));
}

int ProgressWinController::showAlertAndCancelIfNeed(const QString &key)
{
    const std::shared_ptr<TaskMethods> task = m_task; // the alert may outlast the job
    if (task)
        task->pause();

    platform::AlertRequest request;
    request.informativeText = jobtext::text(key);
    request.buttons = {jobtext::text(QStringLiteral("Abort")), jobtext::text(QStringLiteral("Continue"))};
    const int answer = platform::runAlert(request);
    int result = kAlertFailed;
    if (answer == platform::AlertFirstButtonReturn)
        result = kAlertAbort;
    else if (answer == platform::AlertSecondButtonReturn)
        result = kAlertContinue;

    if (task) {
        if (result == kAlertAbort || result == kAlertFailed)
            task->cancel();
        task->resume();
    }
    return result;
}

void ProgressWinController::cancelButton()
{
    const int result = showAlertAndCancelIfNeed(QStringLiteral("msgAbortSend"));
    if (result == kAlertAbort || result == kAlertFailed) {
        m_window.cancelEnabled = false;
        emit changed();
        _freeNextJobs();
    }
}

void ProgressWinController::setTaskStarterForTesting(TaskStarter starter)
{
    m_taskStarter = std::move(starter);
}

// --- TaskController ----------------------------------------------------------------

void ProgressWinController::setServer(const std::shared_ptr<TaskMethods> &task, qint32 tag)
{
    m_task = task;
    if (tag != 0)
        return;
    if (m_jobList.empty()) {
        // The queue was emptied while the thread started: nothing to run.
        task->exitThread();
        m_task.reset();
        m_endedConnection = std::move(m_connection);
        QTimer::singleShot(kQueueTimerMs, this, [this] {
            m_endedConnection.reset();
            // Jobs appended meanwhile were left to this timer by startJobs().
            if (!m_jobList.empty())
                _startOneTask();
            else
                _callTaskEndNotify();
        });
        return;
    }
    m_isSending = true;
    task->setJob(m_jobList.front());
    task->start();
}

void ProgressWinController::notifyJobState(JobState state)
{
    switch (state) {
    case JobState::ShowWindow:
        m_window.visible = true;
        emit changed();
        emit bringToFront();
        break;
    case JobState::Ended:
        // A job ends once: a repeated report must not drop a second job.
        if (!m_task || m_closePending)
            break;
        m_closePending = true;
        m_tidying = true;
        // Sending ends with the last job, not when its task has been let go: an
        // arrival in between is no longer turned away.
        if (m_jobList.size() <= 1)
            m_isSending = false;
        QTimer::singleShot(kQueueTimerMs, this, &ProgressWinController::_closeProgressWindow);
        emit jobEnded();
        break;
    case JobState::DropQueuedJobs: _freeNextJobs(); break;
    default: break;
    }
}

void ProgressWinController::setCaption(const QString &caption, CaptionSlot slot)
{
    switch (slot) {
    case CaptionSlot::Title: m_window.title = caption; break;
    case CaptionSlot::FileName: m_window.fileName = QFileInfo(caption).fileName(); break;
    case CaptionSlot::Size: m_window.size = caption; break;
    case CaptionSlot::Status: m_window.status = caption; break;
    default: return;
    }
    emit changed();
}

void ProgressWinController::setProgress(double value)
{
    m_window.progress = value;
    emit changed();
}

void ProgressWinController::setProgressMax(double value)
{
    m_window.progressMax = value;
    emit changed();
}

void ProgressWinController::setProgressIndeterminate(bool indeterminate)
{
    m_window.indeterminate = indeterminate;
    emit changed();
}

void ProgressWinController::setProgressAnimation(bool animate)
{
    m_window.animating = animate;
    emit changed();
}

// --- the queue ---------------------------------------------------------------------

void ProgressWinController::_startOneTask()
{
    m_window.cancelEnabled = true;
    emit changed();
    if (m_jobList.empty())
        return;

    const taskInfo &job = *m_jobList.front();
    if (job.isSaveToFile() && !SaveFileTask::chooseSaveFile(job.srcFilePath())) {
        // The user cancelled the save panel: that run ends here. Other runs' jobs
        // go on; once none is left the completion still runs, so that a run
        // started by documents can quit.
        eraseJobsOfRun(0, job.run());
        if (!m_jobList.empty())
            _startOneTask();
        else
            _callTaskEndNotify();
        return;
    }
    // Set now, not when the task reports in: a second start must not run this job
    // again meanwhile.
    m_isSending = true;
    m_closePending = false;
    m_connection = startTaskFor(job);
}

std::unique_ptr<TaskConnection> ProgressWinController::startTaskFor(const taskInfo &job)
{
    if (m_taskStarter)
        return m_taskStarter(job, this);
    if (job.isSaveToFile())
        return TaskObject::startWorkThreadWithTag<SaveFileTask>(0, this);
    if (!job.destination()->isHttpType())
        return TaskObject::startWorkThreadWithTag<SendFileTask>(0, this);
    return TaskObject::startWorkThreadWithTag<SendFileTaskByHttp>(0, this);
}

void ProgressWinController::_closeProgressWindow()
{
    m_closePending = false;
    m_window.visible = false;
    emit changed();
    if (m_task)
        m_task->exitThread();
    m_task.reset();
    m_endedConnection = std::move(m_connection);
    if (!m_jobList.empty())
        m_jobList.erase(m_jobList.begin());

    QTimer::singleShot(kQueueTimerMs, this, [this] {
        m_endedConnection.reset(); // its thread has ended by now
        m_tidying = false;
        if (!m_jobList.empty())
            _startOneTask();
        else
            _callTaskEndNotify();
    });
}

void ProgressWinController::_callTaskEndNotify()
{
    m_isSending = false;
    if (m_targetForNotify && m_selectorForNotify)
        m_selectorForNotify(this);
}

void ProgressWinController::_freeNextJobs()
{
    // Another run's documents were not part of what failed or was aborted.
    if (!m_jobList.empty())
        eraseJobsOfRun(1, m_jobList.front()->run());
}
