#pragma once
// The peak memory a piece of code takes, for tests that compare a hostile input's
// cost with a legitimate one's in the same run (never an absolute figure).
//
// Under AddressSanitizer the allocator's own hooks count the bytes in use, so the
// peak is the growth of the heap's live bytes; freed blocks waiting in the
// sanitizer's quarantine do not count. Elsewhere the kernel's resident-set high-water
// mark is set back before the call and read after it.

#include <QtGlobal>
#include <functional>

namespace testenv {

/// Runs \a call; the most bytes in use at one moment during it, above those in use
/// before it.
qint64 peakBytesDuring(const std::function<void()> &call);

/// Whether the figures count heap bytes (true) or resident pages (false).
bool peakCountsHeapBytes();

} // namespace testenv
