#pragma once
// What the job-queue and job-task tests share: waiting on the event loop, the
// current user's login, the job texts and a queue that writes down every message
// a task sends it.

#include "Lobpress/jobs/TaskObject.h"
#include "Lobpress/jobs/taskInfo.h"
#include "platform/Bundle.h"
#include "support/SpinUntil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QThread>

#include <memory>
#include <ostream>

#include <pwd.h>
#include <unistd.h>

// Readable failures.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace jobtest {

/// Handles events until \a pred holds (true) or \a timeoutMs have passed (false):
/// the tests' one wait (support/SpinUntil.h), which sleeps between rounds itself.
template <typename Pred> bool waitFor(Pred pred, int timeoutMs)
{
    return testenv::spinUntil(pred, timeoutMs);
}

inline QString login()
{
    const passwd *entry = getpwuid(geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

/// The English job text of \a key, read from the bundle independently of the code
/// under test.
inline QString jobText(const char *key)
{
    return platform::Bundle::main().localizedString(QString::fromLatin1(key), QString(), QStringLiteral("Jobs"));
}

/// Every message a task sends to the queue, in order, as text.
struct MessageLog : TaskController
{
    TaskJob job;
    std::shared_ptr<TaskMethods> task;
    QStringList messages;
    void setServer(const std::shared_ptr<TaskMethods> &t, qint32) override
    {
        task = t;
        task->setJob(job);
        task->start();
    }
    void notifyJobState(JobState state) override { messages << QStringLiteral("state %1").arg(qint32(state)); }
    void setCaption(const QString &caption, CaptionSlot slot) override
    {
        messages << QStringLiteral("caption %1 %2").arg(qint32(slot)).arg(caption);
    }
    void setProgress(double value) override { messages << QStringLiteral("progress %1").arg(value, 0, 'f', 0); }
    void setProgressMax(double value) override { messages << QStringLiteral("max %1").arg(value, 0, 'f', 0); }
    void setProgressIndeterminate(bool on) override { messages << QStringLiteral("indeterminate %1").arg(on); }
    void setProgressAnimation(bool on) override { messages << QStringLiteral("animation %1").arg(on); }
};

} // namespace jobtest
