#pragma once
// Named, synchronous notifications. post() delivers on the calling thread before it
// returns, to the observers registered for that name (or for every name) and for
// that sender (or any sender). Delivery is re-entrant: an observer may post again,
// and observers may be added or removed while a notification is being delivered
// (a removed observer is not called afterwards; an added one sees the next post).

#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

struct Notification
{
    QString name;
    const void *object = nullptr; ///< the sender, compared by identity only
    QVariantMap userInfo;
};

class NotificationCenter
{
public:
    using Handler = std::function<void(const Notification &)>;
    using Token = std::uint64_t;

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter &) = delete;
    NotificationCenter &operator=(const NotificationCenter &) = delete;

    static NotificationCenter &defaultCenter();

    /// Registers `handler` for notifications called `name` (empty: every name) from
    /// `sender` (null: any sender). `owner` groups registrations for removeObserver(owner).
    Token addObserver(const void *owner, const QString &name, const void *sender, Handler handler);

    void removeObserver(Token token);
    /// Removes every registration of the owner (optionally only those for `name`).
    void removeObserver(const void *owner, const QString &name = QString());

    void post(const Notification &notification);
    void post(const QString &name, const void *object = nullptr, const QVariantMap &userInfo = {});

    int observerCount() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
