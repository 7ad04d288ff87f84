#pragma once
// Files read again and again (a bundle's property lists and strings tables, asked
// for by every control and by every host that loads the bundle) parsed once per
// content. A file whose stat identity (device, inode, size, times, owner, mode) is
// what it was at the last read, and whose last change was well before that read, is
// answered from the last parse without reading it; any other file is read and its
// bytes compared with those last parsed for the path, so a changed file is parsed
// again and a path only ever answers its own file. Safe to use from any thread.

#include "platform/FileIdentity.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <functional>
#include <optional>

namespace platform {

template <typename Value> class FileContentCache
{
public:
    using Clock = std::function<timespec()>;

    /// Past this many paths the cache starts over. `clock` answers the time files
    /// are stamped with (tests move it).
    explicit FileContentCache(qsizetype maxFiles, Clock clock = &FileIdentity::now)
        : m_maxFiles(maxFiles), m_clock(std::move(clock))
    {}

    /// The parse of the file's bytes (`parse` is called with a QByteArray and answers
    /// a Value), or nullopt with the reason in *openError when the file cannot be read.
    template <typename Parse> std::optional<Value> value(const QString &path, Parse parse, QString *openError = nullptr)
    {
        // The time is taken before the look, so that a change during the read
        // leaves the identity unsettled.
        const timespec lookedAt = m_clock();
        const std::optional<FileIdentity> identity = FileIdentity::of(path);
        if (identity) {
            QMutexLocker lock(&m_mutex);
            const auto known = m_parsed.constFind(path);
            if (known != m_parsed.constEnd() && known->identity == identity && known->settled)
                return known->value;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            if (openError)
                *openError = file.errorString();
            return std::nullopt;
        }
        const QByteArray bytes = file.readAll();
        const bool settled = identity && identity->settledBefore(lookedAt);
        {
            QMutexLocker lock(&m_mutex);
            const auto known = m_parsed.find(path);
            if (known != m_parsed.end() && known->bytes == bytes) {
                known->identity = identity;
                known->settled = settled;
                return known->value;
            }
        }
        Value parsed = parse(bytes);
        QMutexLocker lock(&m_mutex);
        if (m_parsed.size() >= m_maxFiles && !m_parsed.contains(path))
            m_parsed.clear();
        m_parsed.insert(path, Entry{bytes, parsed, identity, settled});
        return parsed;
    }

private:
    struct Entry
    {
        QByteArray bytes;
        Value value;
        std::optional<FileIdentity> identity; ///< as stat told just before the bytes were read
        bool settled = false;                 ///< the identity alone may answer for the bytes
    };

    const qsizetype m_maxFiles;
    const Clock m_clock;
    QMutex m_mutex;
    QHash<QString, Entry> m_parsed;
};

} // namespace platform
