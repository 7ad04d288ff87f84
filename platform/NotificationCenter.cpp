/*
 * Delivers notifications synchronously to registered handlers. Adding appends a record and hands
 * back its token; posting copies the matching records under the mutex, then calls their handlers
 * with the mutex released, in registration order. A record and its copies share one liveness flag,
 * so a removal made during delivery also reaches snapshots already taken.
 */
#include "platform/NotificationCenter.h"

#include <QRecursiveMutex>
#include <QMutexLocker>
#include <vector>

namespace platform {

namespace {
struct Registration
{
    NotificationCenter::Token token;
    const void *owner;
    QString name;
    const void *sender;
    // Shared, so copying a record into a snapshot does not copy the callable, and a handler that
    // removes itself stays alive while it runs.
    std::shared_ptr<NotificationCenter::Handler> handler;
    std::shared_ptr<bool> alive; // cleared on removal, so a snapshot skips it
};
} // namespace

struct NotificationCenter::Private
{
    // Recursive: an observer may add, remove or post from inside delivery.
    mutable QRecursiveMutex mutex;
    std::vector<Registration> registrations;
    Token next = 1;
};

NotificationCenter::NotificationCenter() : d(std::make_unique<Private>()) {}
NotificationCenter::~NotificationCenter() = default;

NotificationCenter &NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(const void *owner, const QString &name, const void *sender,
                                                          Handler handler)
{
    QMutexLocker lock(&d->mutex);
    const Token token = d->next++;
    d->registrations.push_back(
        {token, owner, name, sender, std::make_shared<Handler>(std::move(handler)), std::make_shared<bool>(true)});
    return token;
}

void NotificationCenter::removeObserver(Token token)
{
    QMutexLocker lock(&d->mutex);
    std::erase_if(d->registrations, [&](const Registration &r) {
        if (r.token != token)
            return false;
        *r.alive = false;
        return true;
    });
}

void NotificationCenter::removeObserver(const void *owner, const QString &name)
{
    QMutexLocker lock(&d->mutex);
    std::erase_if(d->registrations, [&](const Registration &r) {
        // An empty name argument takes all of the owner's registrations. A given name must match
        // exactly, so a registration made for every name stays.
        if (r.owner != owner || (!name.isEmpty() && r.name != name))
            return false;
        *r.alive = false;
        return true;
    });
}

void NotificationCenter::post(const Notification &notification)
{
    // Walking a copy keeps the loop valid when a handler adds or removes registrations.
    std::vector<Registration> snapshot;
    {
        QMutexLocker lock(&d->mutex);
        for (const auto &r : d->registrations)
            if ((r.name.isEmpty() || r.name == notification.name) && (!r.sender || r.sender == notification.object))
                snapshot.push_back(r);
    }
    for (const auto &r : snapshot) {
        // Tested right before the call, because an earlier handler in this loop may have removed
        // this one.
        if (!*r.alive)
            continue;
        (*r.handler)(notification);
    }
}

void NotificationCenter::post(const QString &name, const void *object, const QVariantMap &userInfo)
{
    post(Notification{name, object, userInfo});
}

int NotificationCenter::observerCount() const
{
    QMutexLocker lock(&d->mutex);
    return int(d->registrations.size());
}

} // namespace platform
