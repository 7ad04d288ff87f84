#pragma once
// The one way tests wait on another program, a timer or a queued call:
// QTest::qWaitFor, which serves this thread's events (deferred deletes included)
// until the condition holds, within a bound (never a fixed pause). spinUntil is its
// name for the tests that wait with a bound of their own.

#include <QtCore/qtestsupport_core.h>

namespace testenv {

/// True once the condition holds; false when the bound has passed first.
template <typename Predicate> bool spinUntil(Predicate done, int boundMs)
{
    return QTest::qWaitFor(done, boundMs);
}

} // namespace testenv
