/*
 * Pins down when and to whom notifications are delivered. The center calls matching observers at
 * once, inside post; the queue holds its notifications until the event loop is idle and no modal
 * session is open, then passes them to the center. Each registration belongs to an owner pointer,
 * through which it can be removed.
 */
#include "platform/NotificationQueue.h"

#include <QCoreApplication>
#include <QtCore/qtestsupport_core.h>
#include <QTimer>
#include <gtest/gtest.h>

using namespace platform;

namespace {
/// Bound of a wait for the event loop to deliver; the wait ends as soon as it has.
constexpr int kBoundMs = 5000;
} // namespace

TEST(NotificationCenter, FiltersByNameAndSenderAndIsReentrant)
{
    NotificationCenter center;
    // Only the addresses of these variables matter, as identities of owner and senders.
    int owner = 0, sender = 0, other = 0;
    QStringList seen;
    center.addObserver(&owner, QStringLiteral("A"), nullptr, [&](const Notification &n) {
        seen << QStringLiteral("A:") + n.userInfo.value(QStringLiteral("Paramater")).toString();
        // Posts from inside a delivery. The nested post carries "2", so this condition ends the
        // recursion after one level.
        if (n.userInfo.value(QStringLiteral("Paramater")) == QStringLiteral("1"))
            center.post(QStringLiteral("A"), &other, {{QStringLiteral("Paramater"), QStringLiteral("2")}});
    });
    center.addObserver(&owner, QStringLiteral("B"), &sender,
                       [&](const Notification &) { seen << QStringLiteral("B"); });
    // An empty name matches both names posted here, and a null sender matches whoever posts.
    center.addObserver(&owner, QString(), nullptr,
                       [&](const Notification &n) { seen << QStringLiteral("*") + n.name; });

    center.post(QStringLiteral("A"), nullptr, {{QStringLiteral("Paramater"), QStringLiteral("1")}});
    center.post(QStringLiteral("B"), &other);
    center.post(QStringLiteral("B"), &sender);
    // The nested post runs to its end before the outer one goes on: "A:1", then "A:2" and "*A"
    // from the nested post, then the outer "*A". B from &other reaches only the catch-all; B from
    // &sender reaches both.
    EXPECT_EQ(seen,
              (QStringList{QStringLiteral("A:1"), QStringLiteral("A:2"), QStringLiteral("*A"), QStringLiteral("*A"),
                           QStringLiteral("*B"), QStringLiteral("B"), QStringLiteral("*B")}));
    center.removeObserver(&owner);
    EXPECT_EQ(center.observerCount(), 0);
}

TEST(NotificationCenter, RemovalDuringDeliveryStopsLaterObservers)
{
    NotificationCenter center;
    int a = 0, b = 0;
    int calledB = 0, calledC = 0;
    NotificationCenter::Token tokenB = 0;
    // Registered first, so it runs before the observer it removes. It captures tokenB by reference
    // and thus reads the value assigned further down.
    center.addObserver(&a, QStringLiteral("N"), nullptr, [&](const Notification &) {
        center.removeObserver(tokenB);
        center.addObserver(&a, QStringLiteral("N"), nullptr, [&](const Notification &) { ++calledC; });
    });
    tokenB = center.addObserver(&b, QStringLiteral("N"), nullptr, [&](const Notification &) { ++calledB; });
    center.post(QStringLiteral("N"));
    EXPECT_EQ(calledB, 0);
    EXPECT_EQ(calledC, 0); // added during delivery: sees the next post
    center.post(QStringLiteral("N"));
    // The second post adds another counting observer, but only the one from the first post is
    // called, hence 1 and not 2.
    EXPECT_EQ(calledC, 1);
}

TEST(NotificationQueue, CoalescesABurstAndWaitsForModalSessions)
{
    NotificationCenter center;
    NotificationQueue queue(center);
    int starts = 0;
    center.addObserver(&queue, QStringLiteral("Start"), nullptr, [&](const Notification &) { ++starts; });

    // The event loop does not run between these calls, so all three equal notifications are
    // waiting together and merge into one.
    for (int i = 0; i < 3; ++i)
        queue.enqueueWhenIdle({QStringLiteral("Start"), nullptr, {}});
    EXPECT_EQ(starts, 0); // never delivered synchronously
    EXPECT_TRUE(QTest::qWaitFor([&] { return queue.pendingCount() == 0; }, kBoundMs));
    EXPECT_EQ(starts, 1) << "a burst is delivered once";

    {
        ModalSession modal;
        queue.enqueueWhenIdle({QStringLiteral("Start"), nullptr, {}});
        // Started after the queue's own idle timer, this one fires after the queue has
        // looked once: the modal session kept the notification waiting.
        bool looked = false;
        QTimer::singleShot(0, [&looked] { looked = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return looked; }, kBoundMs));
        EXPECT_EQ(starts, 1);
        EXPECT_EQ(queue.pendingCount(), 1);
    }
    // The modal session ended with its scope, so the notification that was held back can now go
    // out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return queue.pendingCount() == 0; }, kBoundMs));
    EXPECT_EQ(starts, 2);
}
