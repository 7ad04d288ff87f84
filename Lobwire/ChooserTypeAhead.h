#pragma once
// Type-ahead in the destination chooser's tables: the keys typed within a second
// of each other on the same table build one search text, and only the last key
// of a burst selects (half a second after it). The clock is the key events' own
// time stamps, and the delay runs through a seam, so tests step both by hand.

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QTimer;

/// The tables of the chooser that take keys.
enum class ChooserTable { None, ZoneList, ObjectList, DstList };

/// One delayed call at a time: scheduling again replaces the one pending.
class ChooserDelayedCall
{
public:
    virtual ~ChooserDelayedCall() = default;
    virtual void schedule(std::chrono::milliseconds delay, std::function<void()> call) = 0;
    virtual void cancel() = 0;
};

/// The delay on the main thread's event loop (a single-shot QTimer).
class ChooserTimerDelayedCall : public ChooserDelayedCall
{
public:
    ChooserTimerDelayedCall();
    ~ChooserTimerDelayedCall() override;
    void schedule(std::chrono::milliseconds delay, std::function<void()> call) override;
    void cancel() override;

private:
    std::unique_ptr<QTimer> m_timer;
    std::function<void()> m_call;
};

class ChooserTypeAhead
{
public:
    /// A pause longer than this (seconds between key time stamps) starts a new text.
    static constexpr double kResetInterval = 1.0;
    /// How long after the last key of a burst the row is selected.
    static constexpr std::chrono::milliseconds kSelectDelay{500};

    /// Selects the first row of the table whose text begins with the search text.
    using Select = std::function<void(ChooserTable target, const QString &searchText)>;

    ChooserTypeAhead(std::unique_ptr<ChooserDelayedCall> delayedCall, Select select);

    /// A key with its characters (modifiers ignored) and its time stamp in seconds,
    /// typed while `target` had the keyboard focus (None: no table).
    void keyDown(const QString &characters, double timestamp, ChooserTable target);

    QString searchString() const { return _searchStr; }
    void setDelayedCall(std::unique_ptr<ChooserDelayedCall> delayedCall);

private:
    std::unique_ptr<ChooserDelayedCall> m_delayedCall;
    Select m_select;
    QString _searchStr;
    ChooserTable _prevTarget = ChooserTable::None;
    double _prevTime = 0;
};
