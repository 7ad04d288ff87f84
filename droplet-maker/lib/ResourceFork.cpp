#include "droplet-maker/lib/ResourceFork.h"

#include "platform/Plist.h"

#include <QFile>

#include <cerrno>
#include <sys/xattr.h>

namespace lobforge {

namespace {
/// Extended attributes are small (ext4 keeps them in one block of about 4 KiB), so
/// the fork is stored compressed; its plist compresses well.
constexpr int kCompressionLevel = 9;
} // namespace

std::optional<QByteArray> readResourceFork(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    const ssize_t size = ::lgetxattr(native.constData(), kResourceForkAttribute, nullptr, 0);
    if (size < 0)
        return std::nullopt;
    QByteArray fork(qsizetype(size), Qt::Uninitialized);
    const ssize_t read = ::lgetxattr(native.constData(), kResourceForkAttribute, fork.data(), size_t(fork.size()));
    if (read < 0)
        return std::nullopt;
    fork.truncate(read);
    QByteArray plain = qUncompress(fork);
    if (plain.isEmpty())
        return std::nullopt;
    return plain;
}

bool writeResourceFork(const QString &path, const QByteArray &fork)
{
    const QByteArray stored = qCompress(fork, kCompressionLevel);
    return ::lsetxattr(QFile::encodeName(path).constData(), kResourceForkAttribute, stored.constData(),
                       size_t(stored.size()), 0)
           == 0;
}

std::optional<QByteArray> firstResource(const QByteArray &fork, const QString &type)
{
    const std::optional<QVariant> parsed = platform::plist::parse(fork);
    if (!parsed || parsed->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantList resources = parsed->toMap().value(type).toList();
    if (resources.isEmpty() || resources.first().typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return resources.first().toByteArray();
}

std::optional<QByteArray> withFirstResourceReplaced(const QByteArray &fork, const QString &type, const QByteArray &data)
{
    const std::optional<QVariant> parsed = platform::plist::parse(fork);
    if (!parsed || parsed->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    QVariantMap resources = parsed->toMap();
    QVariantList ofType = resources.value(type).toList();
    if (ofType.isEmpty())
        return std::nullopt;
    ofType[0] = data;
    resources.insert(type, ofType);
    return platform::plist::serialize(resources);
}

} // namespace lobforge
