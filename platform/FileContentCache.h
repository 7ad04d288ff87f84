#pragma once
// Files read again and again (a bundle's property lists and strings tables, asked
// for by every control and by every host that loads the bundle) parsed once per
// content. The file is read on every ask and its bytes compared with those last
// parsed for the path, so a changed file is parsed again and a path only ever answers
// its own file. Safe to use from any thread.

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <optional>

namespace platform {

template <typename Value> class FileContentCache
{
public:
    /// Past this many paths the cache starts over.
    explicit FileContentCache(qsizetype maxFiles) : m_maxFiles(maxFiles) {}

    /// The parse of the file's bytes (`parse` is called with a QByteArray and answers
    /// a Value), or nullopt with the reason in *openError when the file cannot be read.
    template <typename Parse> std::optional<Value> value(const QString &path, Parse parse, QString *openError = nullptr)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            if (openError)
                *openError = file.errorString();
            return std::nullopt;
        }
        const QByteArray bytes = file.readAll();
        {
            QMutexLocker lock(&m_mutex);
            const auto known = m_parsed.constFind(path);
            if (known != m_parsed.constEnd() && known->bytes == bytes)
                return known->value;
        }
        Value parsed = parse(bytes);
        QMutexLocker lock(&m_mutex);
        if (m_parsed.size() >= m_maxFiles && !m_parsed.contains(path))
            m_parsed.clear();
        m_parsed.insert(path, Entry{bytes, parsed});
        return parsed;
    }

private:
    struct Entry
    {
        QByteArray bytes;
        Value value;
    };

    const qsizetype m_maxFiles;
    QMutex m_mutex;
    QHash<QString, Entry> m_parsed;
};

} // namespace platform
