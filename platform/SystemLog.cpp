#include "platform/SystemLog.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <syslog.h>
#include <vector>

namespace platform::log {

struct Capture::Private
{
    mutable QMutex mutex;
    QStringList lines;
};

namespace {
QMutex g_capturesMutex;
std::vector<Capture::Private *> g_captures;

void openOnce()
{
    static const bool opened = [] {
        // LOBPRESS_LOG_STDERR=1 copies every line to standard error as well, for
        // machines without a syslog daemon and for watching a run from a terminal.
        const int flags = qEnvironmentVariableIntValue("LOBPRESS_LOG_STDERR") ? LOG_PID | LOG_PERROR : LOG_PID;
        openlog(nullptr, flags, LOG_USER);
        return true;
    }();
    (void)opened;
}
} // namespace

void write(const QString &line)
{
    openOnce();
    const QByteArray bytes = line.toUtf8();
    syslog(LOG_NOTICE, "%s", bytes.constData());
    QMutexLocker lock(&g_capturesMutex);
    for (auto *c : g_captures) {
        QMutexLocker inner(&c->mutex);
        c->lines.append(line);
    }
}

void writef(const QString &format, const QStringList &args)
{
    static const QRegularExpression spec(QStringLiteral("%(@|l?d|s|u|x|X|f|p)"));
    QString out;
    qsizetype pos = 0;
    int next = 0;
    auto it = spec.globalMatch(format);
    while (it.hasNext()) {
        const auto m = it.next();
        out += format.mid(pos, m.capturedStart() - pos);
        out += next < args.size() ? args.at(next) : QString();
        ++next;
        pos = m.capturedEnd();
    }
    out += format.mid(pos);
    write(out);
}

Capture::Capture() : d(new Private)
{
    QMutexLocker lock(&g_capturesMutex);
    g_captures.push_back(d);
}

Capture::~Capture()
{
    {
        QMutexLocker lock(&g_capturesMutex);
        std::erase(g_captures, d);
    }
    delete d;
}

QStringList Capture::lines() const
{
    QMutexLocker lock(&d->mutex);
    return d->lines;
}

bool Capture::contains(const QString &line) const
{
    return lines().contains(line);
}

bool Capture::containsPart(const QString &part) const
{
    for (const auto &l : lines())
        if (l.contains(part))
            return true;
    return false;
}

void Capture::clear()
{
    QMutexLocker lock(&d->mutex);
    d->lines.clear();
}

} // namespace platform::log
