#pragma once
// The way tests wait on another program, a timer or a queued call: this thread's
// events are served until the condition holds, within a bound (never a fixed pause).

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

namespace testenv {

/// How long one pass of the event loop may wait for an event.
inline constexpr int kSpinPollMs = 20;

/// True once the condition holds; false when the bound has passed first.
template <typename Predicate> bool spinUntil(Predicate done, int boundMs, int pollMs = kSpinPollMs)
{
    QDeadlineTimer deadline(boundMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, pollMs);
    }
    return true;
}

} // namespace testenv
