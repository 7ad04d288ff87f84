/*
 * Measures how far memory use climbs above its starting level while a callback runs, by one of two
 * methods chosen at compile time. Under AddressSanitizer, allocator hooks keep a live byte count
 * and its peak in process-wide atomics. Otherwise the resident-set figures come from /proc.
 */
#include "PeakMemory.h"

#include <QFile>
#include <atomic>

#if defined(__SANITIZE_ADDRESS__)
#define LP_PEAK_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LP_PEAK_HEAP 1
#endif
#endif

#ifdef LP_PEAK_HEAP
// The sanitizer runtime's allocator interface (GCC installs no header for it).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void *, size_t),
                                              void (*free_hook)(const volatile void *));
int __sanitizer_get_ownership(const volatile void *p);
size_t __sanitizer_get_allocated_size(const volatile void *p);
}
#endif

namespace testenv {

#ifdef LP_PEAK_HEAP
namespace {
std::atomic<qint64> g_inUse{0};
std::atomic<qint64> g_peak{0};

void onMalloc(const volatile void *, size_t size)
{
    const qint64 now = g_inUse.fetch_add(qint64(size), std::memory_order_relaxed) + qint64(size);
    qint64 peak = g_peak.load(std::memory_order_relaxed);
    // A failed exchange reloads peak: with now 150 and another thread's 180 just stored, the loop
    // ends and 180 stays.
    while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {}
}

void onFree(const volatile void *ptr)
{
    // Blocks older than the hooks are subtracted without having been added, so the count may drop
    // below zero; only differences matter.
    if (ptr && __sanitizer_get_ownership(ptr))
        g_inUse.fetch_sub(qint64(__sanitizer_get_allocated_size(ptr)), std::memory_order_relaxed);
}

void installHooks()
{
    // Registers once per process; a second pair of hooks would count each block twice.
    static const bool installed = [] {
        __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
        return true;
    }();
    (void)installed;
}
} // namespace

bool peakCountsHeapBytes()
{
    return true;
}

qint64 peakBytesDuring(const std::function<void()> &call)
{
    installHooks();
    const qint64 before = g_inUse.load();
    // Starting the peak at the present count makes the result 0 when the call allocates nothing.
    g_peak.store(before);
    call();
    return g_peak.load() - before;
}

#else
namespace {
/// A line of /proc/self/status in KiB; -1 when it cannot be read.
qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    // A line "VmRSS:   5120 kB" gives 5120.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}
} // namespace

bool peakCountsHeapBytes()
{
    return false;
}

qint64 peakBytesDuring(const std::function<void()> &call)
{
    // The kernel sets the high-water mark back to the present resident set.
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
    // QFile buffers the write; closing hands it to the kernel before the call runs.
    clearRefs.close();
    const qint64 before = statusKiB("VmRSS");
    call();
    return (statusKiB("VmHWM") - before) * 1024;
}
#endif

} // namespace testenv
