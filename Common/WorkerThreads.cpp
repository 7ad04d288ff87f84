#include "Common/WorkerThreads.h"

#include <QThread>

#include <algorithm>
#include <utility>

namespace lobpress {

WorkerThreads::~WorkerThreads()
{
    waitForAll();
}

void WorkerThreads::run(std::function<void()> job, std::function<void()> ended)
{
    startOnThread(new QObject, std::move(job), std::move(ended));
}

void WorkerThreads::startOnThread(QObject *worker, std::function<void()> job, std::function<void()> ended)
{
    Q_ASSERT(worker && !worker->parent());
    Q_ASSERT(thread() == QThread::currentThread());
    auto *thread = new QThread;
    worker->moveToThread(thread);
    // Called on the new thread (the worker lives there). The thread quits from
    // there as the job returns: a quit queued to the owner's thread would wait for
    // the owner, which may be the one waiting for this thread.
    connect(thread, &QThread::started, worker, [job = std::move(job)] {
        // A job catches and reports its own failures; this only keeps one it missed
        // from unwinding the thread.
        try {
            job();
        } catch (...) {}
        QThread::currentThread()->quit();
    });
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(thread, &QThread::finished, this,
            [this, thread, ended = std::move(ended)] { threadFinished(thread, ended); });
    m_threads.push_back(thread);
    thread->start();
}

void WorkerThreads::waitForAll()
{
    for (QThread *thread : std::exchange(m_threads, {})) {
        thread->disconnect(this);
        thread->wait();
        delete thread; // the worker was deleted with the thread's last events
    }
}

// \a ended by value: deleting the thread drops the connection that holds it.
void WorkerThreads::threadFinished(QThread *thread, std::function<void()> ended)
{
    const auto found = std::find(m_threads.begin(), m_threads.end(), thread);
    if (found == m_threads.end())
        return;
    m_threads.erase(found);
    thread->wait();
    delete thread;
    if (ended)
        ended();
}

} // namespace lobpress
