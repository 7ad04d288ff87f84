#pragma once
// A full disk that even root cannot write past, without a filesystem of the
// test's own: while a TinyFileSizeLimit lives, a write that takes a file past a
// few bytes fails with EFBIG (its signal ignored), as a write to a full disk
// fails with ENOSPC.

#include <sys/resource.h>

#include <csignal>

namespace testenv {

class TinyFileSizeLimit
{
public:
    TinyFileSizeLimit()
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tiny = m_saved;
        tiny.rlim_cur = kBytes;
        m_active = ::setrlimit(RLIMIT_FSIZE, &tiny) == 0;
    }
    ~TinyFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    TinyFileSizeLimit(const TinyFileSizeLimit &) = delete;
    TinyFileSizeLimit &operator=(const TinyFileSizeLimit &) = delete;

    bool isActive() const { return m_active; }

    /// Files may grow to this many bytes.
    static constexpr rlim_t kBytes = 8;

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_active = false;
};

} // namespace testenv
