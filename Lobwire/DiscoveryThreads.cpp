#include "Lobwire/DiscoveryThreads.h"

#include <QThread>

#include <algorithm>
#include <utility>

void DiscoveryJob::run()
{
    // A job catches its own failures (it must report its end to its owner); this
    // one only keeps the thread's event loop from being unwound by one it missed.
    try {
        m_job();
    } catch (...) {}
    emit done();
}

DiscoveryThreads::~DiscoveryThreads()
{
    waitForAll();
}

void DiscoveryThreads::run(std::function<void()> job)
{
    auto *thread = new QThread;
    auto *worker = new DiscoveryJob(std::move(job));
    worker->moveToThread(thread);
    connect(thread, &QThread::started, worker, &DiscoveryJob::run);
    // Direct: the thread's own object lives on the owner's thread, which may be waiting for it.
    connect(worker, &DiscoveryJob::done, thread, &QThread::quit, Qt::DirectConnection);
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(thread, &QThread::finished, this, [this, thread] { threadFinished(thread); });
    m_threads.push_back(thread);
    thread->start();
}

void DiscoveryThreads::waitForAll()
{
    for (QThread *thread : std::exchange(m_threads, {})) {
        thread->disconnect(this);
        thread->wait();
        delete thread; // the worker was deleted with the thread's last events
    }
}

void DiscoveryThreads::threadFinished(QThread *thread)
{
    const auto found = std::find(m_threads.begin(), m_threads.end(), thread);
    if (found == m_threads.end())
        return;
    m_threads.erase(found);
    thread->wait();
    delete thread;
}
