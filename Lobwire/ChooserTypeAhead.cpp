/*
 * Gathers typed characters into a search text and passes it to a select callback through a
 * replaceable delayed call. The text is captured by value when scheduled, so later changes to the
 * members don't alter a pending call.
 */
#include "Lobwire/ChooserTypeAhead.h"

#include <QTimer>

ChooserTimerDelayedCall::ChooserTimerDelayedCall() : m_timer(std::make_unique<QTimer>())
{
    m_timer->setSingleShot(true);
    QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this] {
        // The slot is emptied before the call runs, so a call that schedules again keeps its new
        // entry.
        if (std::function<void()> call = std::exchange(m_call, nullptr))
            call();
    });
}

ChooserTimerDelayedCall::~ChooserTimerDelayedCall() = default;

void ChooserTimerDelayedCall::schedule(std::chrono::milliseconds delay, std::function<void()> call)
{
    m_call = std::move(call);
    m_timer->start(delay);
}

void ChooserTimerDelayedCall::cancel()
{
    m_timer->stop();
    m_call = nullptr;
}

ChooserTypeAhead::ChooserTypeAhead(std::unique_ptr<ChooserDelayedCall> delayedCall, Select select)
    : m_delayedCall(std::move(delayedCall)), m_select(std::move(select))
{}

void ChooserTypeAhead::setDelayedCall(std::unique_ptr<ChooserDelayedCall> delayedCall)
{
    if (m_delayedCall)
        m_delayedCall->cancel();
    m_delayedCall = std::move(delayedCall);
}

void ChooserTypeAhead::keyDown(const QString &characters, double timestamp, ChooserTable target)
{
    // Only the last key of a burst selects: the selection the previous key asked
    // for has not happened yet and never will.
    m_delayedCall->cancel();
    // Keys at 10.0 and 10.8 share one text; a key at 11.9 comes 1.1 seconds after the last and
    // starts afresh.
    if (timestamp - _prevTime > kResetInterval || target != _prevTarget)
        _searchStr.clear();
    _searchStr += characters;
    _prevTime = timestamp;
    _prevTarget = target;
    if (target == ChooserTable::None)
        return;
    m_delayedCall->schedule(kSelectDelay, [this, target, text = _searchStr] { m_select(target, text); });
}
