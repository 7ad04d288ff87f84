// Starting programs and learning when they end: the exit handler runs once for a
// program that ends well, fails or is killed, the program sees us as its parent,
// and nothing runs for what cannot be started.

#include "platform/Workspace.h"

#include "TestEnvironment.h"
#include "SpinUntil.h"

#include <QCoreApplication>
#include <QtCore/qtestsupport_core.h>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

/// Generous bound for a shell script to run; the wait ends as soon as it has.
constexpr int kExitWaitMs = 20000;

QString script(const QString &folder, const QString &name, const QByteArray &body)
{
    const QString path = folder + u'/' + name;
    EXPECT_TRUE(testenv::writeFile(path, "#!/bin/sh\n" + body));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

} // namespace

TEST(Workspace, ExitHandlerRunsOnceHoweverTheProgramEnds)
{
    const QString folder = testenv::freshDirectory(QStringLiteral("workspace-exit"));
    struct Case
    {
        const char *name;
        QByteArray body;
        bool succeeded;
    };
    const Case cases[] = {
        {"ends-well", "printf $PPID > \"$1\"\nexit 0\n", true},
        {"fails", "printf $PPID > \"$1\"\nexit 3\n", false},
        {"killed", "printf $PPID > \"$1\"\nkill -9 $$\n", false},
    };
    for (const Case &c : cases) {
        const QString program = script(folder, QString::fromLatin1(c.name), c.body);
        const QString parentFile = program + QStringLiteral(".parent");
        int calls = 0;
        bool succeeded = !c.succeeded;
        ASSERT_TRUE(platform::workspace::launchApplicationWithExitHandler(program, {parentFile}, [&](bool ended) {
            ++calls;
            succeeded = ended;
        })) << c.name;
        EXPECT_TRUE(testenv::spinUntil([&calls] { return calls > 0; }, kExitWaitMs)) << c.name;
        QCoreApplication::processEvents();
        EXPECT_EQ(calls, 1) << c.name;
        EXPECT_EQ(succeeded, c.succeeded) << c.name;
        QFile parent(parentFile);
        ASSERT_TRUE(parent.open(QIODevice::ReadOnly)) << c.name;
        EXPECT_EQ(parent.readAll().toLongLong(), qint64(::getpid())) << c.name << ": started as our child";
    }
}

TEST(Workspace, NothingRunsForWhatCannotBeStarted)
{
    const QString folder = testenv::freshDirectory(QStringLiteral("workspace-none"));
    const QString notExecutable = folder + QStringLiteral("/plain");
    ASSERT_TRUE(testenv::writeFile(notExecutable, "#!/bin/sh\n"));
    int calls = 0;
    for (const QString &path :
         {folder + QStringLiteral("/missing"), notExecutable, folder + QStringLiteral("/Empty.app")})
        EXPECT_FALSE(platform::workspace::launchApplicationWithExitHandler(path, {}, [&calls](bool) { ++calls; }))
            << path.toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}
