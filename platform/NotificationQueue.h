#pragma once
// Posting when idle: a notification enqueued here is posted to its centre from the
// main thread's event loop once it is idle, never from inside a modal loop (it waits
// until the modal session ends). Coalescing by name drops a second enqueue of a
// name that is still waiting, so a burst of arrivals makes one post.

#include "platform/NotificationCenter.h"

#include <memory>

namespace platform {

class NotificationQueue
{
public:
    enum class Coalesce { None, OnName };

    explicit NotificationQueue(NotificationCenter &center);
    ~NotificationQueue();

    static NotificationQueue &defaultQueue();

    void enqueueWhenIdle(const Notification &notification, Coalesce coalesce = Coalesce::OnName);
    int pendingCount() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

/// Marks a modal session (a modal dialog or panel run by our code). While any is
/// open, idle notifications wait. Qt's own modal widgets count too.
class ModalSession
{
public:
    ModalSession();
    ~ModalSession();
    ModalSession(const ModalSession &) = delete;
    ModalSession &operator=(const ModalSession &) = delete;

    static bool isActive();
};

} // namespace platform
