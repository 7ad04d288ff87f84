#pragma once
// A test that drives other programs (a print server, a droplet, a Lobpress of its
// own) can wait on them in many places. When one of those waits never ends, the
// test runner kills the test after its own time-out and shows nothing of where it
// stood. The watchdog, armed for the test's run, says so first: after its bound it
// writes the step the test last named and this machine's process tree to stderr,
// then aborts the test program.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace testenv {

class HangWatchdog
{
public:
    explicit HangWatchdog(std::chrono::seconds bound);
    ~HangWatchdog();
    HangWatchdog(const HangWatchdog &) = delete;
    HangWatchdog &operator=(const HangWatchdog &) = delete;

    /// Names the step the test is at (a string literal: it is read from the
    /// watchdog's thread).
    void step(const char *name) { m_step.store(name); }

private:
    void watch(std::chrono::seconds bound);

    std::atomic<const char *> m_step{"setting up"};
    std::mutex m_mutex;
    std::condition_variable m_disarmed;
    bool m_done = false;
    std::thread m_thread;
};

} // namespace testenv
