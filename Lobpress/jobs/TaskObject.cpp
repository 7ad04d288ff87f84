#include "Lobpress/jobs/TaskObject.h"

#include "Common/Alerts.h"
#include "Common/TextUtilities.h"
#include "Lobpress/jobs/JobTexts_p.h"
#include "platform/Exception.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>

namespace {
// How often a worker waiting for the main thread checks that the queue still exists.
constexpr auto kWaitPollInterval = std::chrono::milliseconds(50);
constexpr double kMillisecondsPerSecond = 1000.0;
// The bar's maximum before the document has been measured.
constexpr double kInitialMaxProgress = 101.0;
// A measured bar ends a little beyond the document so that it is not full before the
// job has been closed.
constexpr double kProgressHeadroom = 1.01;
} // namespace

namespace taskdetail {

// Shared by both ends of one connection. The lock guards the two end pointers, so a
// message is either posted to a live end or dropped; Qt discards the posted calls of
// an object that is destroyed.
struct Channel : std::enable_shared_from_this<Channel>
{
    std::mutex mutex;
    TaskObject *task = nullptr;           // the worker end, until the task has ended
    TaskController *controller = nullptr; // the main end, until the connection ends
    QObject *mainEnd = nullptr;           // receiver of calls for the main thread
    std::unique_ptr<TaskController> controllerProxy;
    bool endReported = false; // the task has sent JobState::Ended (worker only)
    /// Set on the main thread the moment the queue cancels, before the cancel
    /// message waits its turn: a task blocked inside a step reads it there.
    std::shared_ptr<std::atomic_bool> cancelRequested = std::make_shared<std::atomic_bool>(false);

    void postToTask(std::function<void(TaskObject &)> fn)
    {
        std::lock_guard lock(mutex);
        if (!task)
            return;
        TaskObject *target = task;
        QMetaObject::invokeMethod(
            target, [target, fn = std::move(fn)] { fn(*target); }, Qt::QueuedConnection);
    }

    void postToMain(std::function<void(TaskController &)> fn)
    {
        std::lock_guard lock(mutex);
        if (!controller || !mainEnd)
            return;
        auto self = shared_from_this();
        QMetaObject::invokeMethod(
            mainEnd,
            [self, fn = std::move(fn)] {
                TaskController *target = nullptr;
                {
                    std::lock_guard inner(self->mutex);
                    target = self->controller;
                }
                if (target)
                    fn(*target);
            },
            Qt::QueuedConnection);
    }

    bool mainEndAlive()
    {
        std::lock_guard lock(mutex);
        return controller != nullptr;
    }
};

namespace {

// The queue's view of the task: every message becomes a queued call on the worker.
class TaskProxy : public TaskMethods
{
public:
    explicit TaskProxy(std::weak_ptr<Channel> channel) : m_channel(std::move(channel)) {}
    void setJob(const TaskJob &job) override
    {
        post([job](TaskObject &t) { t.setJob(job); });
    }
    void start() override
    {
        post([](TaskObject &t) { t.start(); });
    }
    void stop() override
    {
        post([](TaskObject &t) { t.stop(); });
    }
    void pause() override
    {
        post([](TaskObject &t) { t.pause(); });
    }
    void resume() override
    {
        post([](TaskObject &t) { t.resume(); });
    }
    void cancel() override
    {
        if (auto channel = m_channel.lock())
            channel->cancelRequested->store(true);
        post([](TaskObject &t) { t.cancel(); });
    }
    void exitThread() override
    {
        post([](TaskObject &t) { t.exitThread(); });
    }

private:
    void post(std::function<void(TaskObject &)> fn)
    {
        if (auto channel = m_channel.lock())
            channel->postToTask(std::move(fn));
    }
    std::weak_ptr<Channel> m_channel;
};

// The task's view of the queue: every message becomes a queued call on the main thread.
class ControllerProxy : public TaskController
{
public:
    explicit ControllerProxy(Channel *channel) : m_channel(channel) {}
    void setServer(const std::shared_ptr<TaskMethods> &task, qint32 tag) override
    {
        m_channel->postToMain([task, tag](TaskController &c) { c.setServer(task, tag); });
    }
    void notifyJobState(JobState state) override
    {
        if (state == JobState::Ended)
            m_channel->endReported = true;
        m_channel->postToMain([state](TaskController &c) { c.notifyJobState(state); });
    }
    void setCaption(const QString &caption, CaptionSlot slot) override
    {
        // QString is copied into the call: the receiver gets its own text.
        m_channel->postToMain([caption, slot](TaskController &c) { c.setCaption(caption, slot); });
    }
    void setProgress(double value) override
    {
        m_channel->postToMain([value](TaskController &c) { c.setProgress(value); });
    }
    void setProgressMax(double value) override
    {
        m_channel->postToMain([value](TaskController &c) { c.setProgressMax(value); });
    }
    void setProgressIndeterminate(bool on) override
    {
        m_channel->postToMain([on](TaskController &c) { c.setProgressIndeterminate(on); });
    }
    void setProgressAnimation(bool on) override
    {
        m_channel->postToMain([on](TaskController &c) { c.setProgressAnimation(on); });
    }

private:
    Channel *m_channel; // owns this proxy
};

} // namespace
} // namespace taskdetail

using taskdetail::Channel;

// ---------------------------------------------------------------------------------

TaskConnection::TaskConnection(const TaskFactory &factory, qint32 tag, TaskController *controller)
    : m_channel(std::make_shared<Channel>())
{
    m_channel->controller = controller;
    m_channel->mainEnd = new QObject;
    m_channel->controllerProxy = std::make_unique<taskdetail::ControllerProxy>(m_channel.get());

    m_thread = new QThread;
    TaskObject *task = factory(tag);
    task->m_channel = m_channel;
    task->m_parent = m_channel->controllerProxy.get();
    m_channel->task = task;
    task->moveToThread(m_thread);
    // The task ends with its thread (exitThread quits the thread's loop).
    QObject::connect(m_thread, &QThread::finished, task, &QObject::deleteLater);
    m_thread->start();

    // The worker's first act: introduce the task to the queue.
    auto proxy = std::make_shared<taskdetail::TaskProxy>(m_channel);
    m_channel->postToTask([proxy, tag](TaskObject &t) { t.parent()->setServer(proxy, tag); });
}

TaskConnection::~TaskConnection()
{
    {
        std::lock_guard lock(m_channel->mutex);
        m_channel->controller = nullptr;
    }
    invalidate();
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    QObject *mainEnd = nullptr;
    {
        std::lock_guard lock(m_channel->mutex);
        mainEnd = m_channel->mainEnd;
        m_channel->mainEnd = nullptr;
    }
    delete mainEnd; // drops calls still queued for the main thread
}

void TaskConnection::invalidate()
{
    m_channel->postToTask([](TaskObject &t) { t.exitThread(); });
}

bool TaskConnection::isFinished() const
{
    return m_thread->isFinished();
}

// ---------------------------------------------------------------------------------

TaskObject::TaskObject(qint32 tag) : m_tag(tag)
{
    m_stepTimer = new QTimer(this);
    m_stepTimer->setSingleShot(true);
    connect(m_stepTimer, &QTimer::timeout, this, &TaskObject::_calculationStep);
}

TaskObject::~TaskObject()
{
    if (m_channel) {
        std::lock_guard lock(m_channel->mutex);
        if (m_channel->task == this)
            m_channel->task = nullptr;
    }
}

std::shared_ptr<const std::atomic_bool> TaskObject::cancelRequestedFlag() const
{
    static const auto kNeverCancelled = std::make_shared<const std::atomic_bool>(false);
    return m_channel ? std::shared_ptr<const std::atomic_bool>(m_channel->cancelRequested) : kNeverCancelled;
}

void TaskObject::setJob(const TaskJob &job)
{
    doSetJob(job);
}

void TaskObject::start()
{
    m_curProgress = 0;
    m_isRunning = true;
    resume();
}

void TaskObject::stop()
{
    m_isRunning = false;
    _uncalculate();
}

void TaskObject::pause()
{
    m_isPaused = true;
    _uncalculate();
}

void TaskObject::resume()
{
    if (!m_isRunning)
        return;
    m_isPaused = false;
    _calculate();
}

void TaskObject::cancel()
{
    doCancel();
}

void TaskObject::exitThread()
{
    _uncalculate();
    m_isRunning = false;
    if (m_channel) {
        std::lock_guard lock(m_channel->mutex);
        if (m_channel->task == this)
            m_channel->task = nullptr; // later messages are dropped
    }
    if (QThread *thread = QThread::currentThread(); thread != QCoreApplication::instance()->thread())
        thread->quit();
}

void TaskObject::setMaxProgress(double value)
{
    m_maxProgress = value;
    if (m_parent)
        m_parent->setProgressMax(value);
}

void TaskObject::setCurProgress(double value, bool withBar)
{
    m_curProgress = value;
    if (withBar && m_parent)
        m_parent->setProgress(value);
}

void TaskObject::doSetJob(const TaskJob &) {}

void TaskObject::doCalculationStep()
{
    m_curProgress += 1;
}

float TaskObject::delayBetweenSteps() const
{
    return 0;
}

void TaskObject::doCancel() {}

void TaskObject::_calculate()
{
    const float delay = delayBetweenSteps();
    m_stepTimer->start(delay > 0 ? qRound(delay * kMillisecondsPerSecond) : 0);
}

void TaskObject::_uncalculate()
{
    m_stepTimer->stop();
}

void TaskObject::_calculationStep()
{
    doCalculationStep();
    if (m_curProgress >= m_maxProgress) {
        m_curProgress = m_maxProgress;
        m_isRunning = false;
        // A task whose progress ran past its end before it said so must not leave the
        // queue waiting for good.
        if (m_channel && !m_channel->endReported && m_parent)
            m_parent->notifyJobState(JobState::Ended);
        return;
    }
    if (m_isRunning && !m_isPaused)
        _calculate();
}

void TaskObject::showExceptionAlertAndWait(const platform::Exception &exception)
{
    if (!m_channel)
        return;
    auto shown = std::make_shared<std::promise<void>>();
    std::future<void> dismissed = shown->get_future();
    const QString name = exception.name();
    const QString reason = exception.reason();
    // If the call is dropped (the queue has gone) the promise dies with it and the
    // future becomes ready as broken: the worker then goes on.
    m_channel->postToMain([shown, name, reason](TaskController &) {
        ExceptionAlert(platform::Exception(name, reason));
        shown->set_value();
    });
    shown.reset();
    while (dismissed.wait_for(kWaitPollInterval) != std::future_status::ready) {
        if (!m_channel->mainEndAlive())
            break;
    }
}

bool TaskObject::progressReportDue(bool force)
{
    // One time stamp for the whole process: only one job runs at a time.
    static std::mutex mutex;
    static std::chrono::steady_clock::time_point lastReport;
    constexpr auto kReportInterval = std::chrono::seconds(1);
    std::lock_guard lock(mutex);
    const auto now = std::chrono::steady_clock::now();
    if (!force && now - lastReport <= kReportInterval)
        return false;
    lastReport = now;
    return true;
}

void TaskObject::runStep(const std::function<void()> &step,
                         const std::function<void(const platform::Exception &)> &fail)
{
    try {
        step();
    } catch (const platform::Exception &e) {
        fail(e);
    } catch (const std::exception &e) {
        fail(platform::Exception(QStringLiteral("Exception"), QString::fromLocal8Bit(e.what())));
    }
}

void TaskObject::_showProgressWindow(const QString &documentPath)
{
    parent()->notifyJobState(JobState::ShowWindow);
    parent()->setCaption(documentPath, CaptionSlot::FileName);
    parent()->setCaption(QString(), CaptionSlot::Size);
    parent()->setCaption(QString(), CaptionSlot::Status);
    setCurProgress(0, true);
    setMaxProgress(kInitialMaxProgress);
    _setProgressBusy(true);
}

void TaskObject::_setProgressBusy(bool busy)
{
    // The queue never sees an animated bar that is not indeterminate.
    if (busy) {
        parent()->setProgressIndeterminate(true);
        parent()->setProgressAnimation(true);
    } else {
        parent()->setProgressAnimation(false);
        parent()->setProgressIndeterminate(false);
    }
}

void TaskObject::_setStatusCaption(const QString &key)
{
    parent()->setCaption(jobtext::text(key), CaptionSlot::Status);
}

void TaskObject::_measureProgress(quint64 length)
{
    setCurProgress(0, true);
    setMaxProgress(length > 0 ? double(length) * kProgressHeadroom : 1.0);
}

void TaskObject::_reportBytesDone(quint64 done, quint64 total, const QString &suffixKey)
{
    setCurProgress(double(done), true);
    parent()->setCaption(
        QStringLiteral("%1/%2%3").arg(SizeToString(done), SizeToString(total), jobtext::text(suffixKey)),
        CaptionSlot::Size);
}

void TaskObject::_reportFailure(const platform::Exception &exception)
{
    m_hasFailed = true;
    showExceptionAlertAndWait(exception);
    parent()->notifyJobState(JobState::DropQueuedJobs);
}

void TaskObject::_finishJob(bool canceled)
{
    // A full bar says the job went through: not so for one cancelled or failed.
    setCurProgress(maxProgress(), !canceled && !m_hasFailed);
    parent()->notifyJobState(JobState::Ended);
}

void TaskObject::raiseReadError(const QString &documentPath)
{
    platform::raise(jobtext::text(QStringLiteral("File read error")),
                    jobtext::format(QStringLiteral("fmtFailToReadFile"), documentPath));
}
