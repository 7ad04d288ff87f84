/*
 * Holds notifications until the event loop is idle, then posts them through a center. Enqueueing
 * arms a zero timer; its timeout either tries again later, while a modal session is active, or
 * takes the whole pending batch and posts it in order. ModalSession objects raise and lower the
 * shared counter that the timeout consults.
 */
#include "platform/NotificationQueue.h"

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <deque>

namespace platform {

namespace {
std::atomic<int> g_modalDepth{0};

// How often a queue that waits behind a modal session looks again.
constexpr int kModalRetryMs = 20;

bool qtModalWindowShown()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) && QGuiApplication::modalWindow();
}
} // namespace

ModalSession::ModalSession()
{
    ++g_modalDepth;
}
ModalSession::~ModalSession()
{
    --g_modalDepth;
}
bool ModalSession::isActive()
{
    return g_modalDepth.load() > 0 || qtModalWindowShown();
}

struct NotificationQueue::Private
{
    // Held by pointer, not owned; it must outlive the queue.
    NotificationCenter *center = nullptr;
    std::deque<Notification> pending;
    QTimer timer; // single-shot 0 ms: fires when the event loop is idle
};

NotificationQueue::NotificationQueue(NotificationCenter &center) : d(std::make_unique<Private>())
{
    d->center = &center;
    d->timer.setSingleShot(true);
    d->timer.setInterval(0);
    QObject::connect(&d->timer, &QTimer::timeout, [this] {
        if (ModalSession::isActive()) {
            d->timer.start(kModalRetryMs);
            return;
        }
        // Deliver what is waiting now; what observers enqueue meanwhile waits for the next idle.
        std::deque<Notification> batch;
        // Emptying pending first means a name enqueued by an observer is not coalesced with the
        // one now being delivered.
        batch.swap(d->pending);
        for (const auto &n : batch)
            d->center->post(n);
    });
}

NotificationQueue::~NotificationQueue() = default;

NotificationQueue &NotificationQueue::defaultQueue()
{
    static NotificationQueue queue(NotificationCenter::defaultCenter());
    return queue;
}

void NotificationQueue::enqueueWhenIdle(const Notification &notification, Coalesce coalesce)
{
    // Just the name is compared: the waiting entry keeps its own object and userInfo, and the
    // newer ones are dropped.
    if (coalesce == Coalesce::OnName) {
        for (const auto &n : d->pending)
            if (n.name == notification.name)
                return;
    }
    d->pending.push_back(notification);
    // A running timer, perhaps on its modal retry, will deliver this entry too. The 0 is passed
    // explicitly because the retry's start() replaced the stored interval.
    if (!d->timer.isActive())
        d->timer.start(0);
}

int NotificationQueue::pendingCount() const
{
    return int(d->pending.size());
}

} // namespace platform
