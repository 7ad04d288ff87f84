/*
 * Aborts a stuck test program from a second thread, which sleeps until the destructor disarms it
 * or the bound runs out.
 */
#include "HangWatchdog.h"

#include <cstdio>
#include <cstdlib>

namespace testenv {

// The thread member is declared last, so the mutex, condition and flag exist before watch() uses
// them.
HangWatchdog::HangWatchdog(std::chrono::seconds bound) : m_thread([this, bound] { watch(bound); }) {}

HangWatchdog::~HangWatchdog()
{
    {
        // Set under the mutex, so the flag cannot change between the watcher's check and its
        // sleep.
        const std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_disarmed.notify_all();
    m_thread.join();
}

void HangWatchdog::watch(std::chrono::seconds bound)
{
    std::unique_lock lock(m_mutex);
    if (m_disarmed.wait_for(lock, bound, [this] { return m_done; }))
        return;
    std::fprintf(stderr, "\n*** The test hangs at \"%s\" after %lld s; the processes now:\n", m_step.load(),
                 static_cast<long long>(bound.count()));
    std::fflush(stderr);
    // A fixed command line: nothing of the test's own goes into it.
    [[maybe_unused]] const int status = std::system("ps -eo pid,ppid,stat,etimes,wchan:24,args --forest >&2");
    std::abort();
}

} // namespace testenv
