// The login name, as the option string's user identity reads it on worker threads.

#include "platform/LoginName.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(LoginName, NamesTheEffectiveUserOnEveryThread)
{
    QProcess id;
    id.start(QStringLiteral("id"), {QStringLiteral("-un")});
    ASSERT_TRUE(id.waitForFinished());
    const QString expected = QString::fromLocal8Bit(id.readAllStandardOutput()).trimmed();
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(platform::loginName(), expected);

    // Job workers ask at the same time; each must get the whole name.
    constexpr int kThreads = 8;
    constexpr int kRounds = 200;
    std::vector<QString> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&seen, t] {
            QString last;
            for (int i = 0; i < kRounds; ++i) {
                const QString name = platform::loginName();
                if (i > 0 && name != last)
                    return; // leaves the mismatch in seen[t]
                last = name;
            }
            seen[t] = last;
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(seen[t], expected) << "thread " << t;
}
