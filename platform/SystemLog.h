#pragma once
// The system log. Lines go to syslog(3) exactly as given (the callers carry the
// "### ## " style prefixes themselves); without a system log socket they go to the
// journal's socket, and without that to standard error (SystemLog_p.h). Tests
// install a capture to read them; LOBPRESS_LOG_STDERR=1 copies the lines to
// standard error.

#include <QString>
#include <QStringList>
#include <functional>

namespace platform::log {

/// Writes one line to the system log (and to every installed capture).
void write(const QString &line);

/// printf-free convenience: replaces each "%@" (and "%d", "%s", "%ld") in order by
/// the given texts, as text, then writes the line. The format is ours, never user text.
void writef(const QString &format, const QStringList &args);

/// Collects the lines written while it lives, on every thread. Captures nest.
class Capture
{
public:
    Capture();
    ~Capture();
    Capture(const Capture &) = delete;
    Capture &operator=(const Capture &) = delete;

    QStringList lines() const;
    bool contains(const QString &line) const;     ///< an exact line
    bool containsPart(const QString &part) const; ///< some line holds the text
    void clear();

    struct Private; // shared with the writer

private:
    Private *d;
};

} // namespace platform::log
