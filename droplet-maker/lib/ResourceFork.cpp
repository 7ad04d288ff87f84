/*
 * Keeps a droplet's resource fork in an extended attribute and picks resources out of it. Both
 * readers pass the stored bytes to resourceForkFromStored(), which bounds and unpacks them;
 * firstResource() and withFirstResourceReplaced() then parse the property list inside, and
 * writeResourceFork() compresses one again.
 */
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

std::optional<QByteArray> resourceForkFromStored(const QByteArray &stored)
{
    // qCompress's form: the unpacked size in four big-endian bytes, then zlib data.
    // The size is checked before qUncompress would allocate it.
    constexpr qsizetype kSizeFieldBytes = 4;
    if (stored.size() <= kSizeFieldBytes)
        return std::nullopt;
    // Each byte passes through uchar first, since a negative char would spread its sign over the
    // upper bits. The bytes 00 00 10 00 give 4096.
    const quint32 unpacked = (quint32(uchar(stored.at(0))) << 24) | (quint32(uchar(stored.at(1))) << 16)
                             | (quint32(uchar(stored.at(2))) << 8) | quint32(uchar(stored.at(3)));
    if (unpacked == 0 || unpacked > quint32(kResourceForkLimit))
        return std::nullopt;
    QByteArray plain = qUncompress(stored);
    // The size field is only a claim, so the real length is checked too.
    if (plain.isEmpty() || plain.size() > kResourceForkLimit)
        return std::nullopt;
    return plain;
}

std::optional<QByteArray> readResourceFork(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // A null buffer of size 0 asks only for the length. A value that shrinks before the second
    // call is cut by truncate(); one that outgrows a non-empty buffer makes that call fail.
    const ssize_t size = ::lgetxattr(native.constData(), kResourceForkAttribute, nullptr, 0);
    if (size < 0)
        return std::nullopt;
    QByteArray fork(qsizetype(size), Qt::Uninitialized);
    const ssize_t read = ::lgetxattr(native.constData(), kResourceForkAttribute, fork.data(), size_t(fork.size()));
    if (read < 0)
        return std::nullopt;
    fork.truncate(read);
    return resourceForkFromStored(fork);
}

// Examines the opened file itself, so a replacement put at its path after the open changes nothing
// here.
std::optional<QByteArray> readResourceFork(int fd)
{
    const ssize_t size = ::fgetxattr(fd, kResourceForkAttribute, nullptr, 0);
    if (size < 0)
        return std::nullopt;
    QByteArray fork(qsizetype(size), Qt::Uninitialized);
    const ssize_t read = ::fgetxattr(fd, kResourceForkAttribute, fork.data(), size_t(fork.size()));
    if (read < 0)
        return std::nullopt;
    fork.truncate(read);
    return resourceForkFromStored(fork);
}

bool writeResourceFork(const QString &path, const QByteArray &fork)
{
    const QByteArray stored = qCompress(fork, kCompressionLevel);
    // Flags 0 create the attribute or replace an existing one; a value too large for the file
    // system gives false.
    return ::lsetxattr(QFile::encodeName(path).constData(), kResourceForkAttribute, stored.constData(),
                       size_t(stored.size()), 0)
           == 0;
}

std::optional<QByteArray> firstResource(const QByteArray &fork, const QString &type)
{
    const std::optional<QVariant> parsed = platform::plist::parse(fork);
    if (!parsed || parsed->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    // A missing type gives an empty list. A first entry that is not data, such as a string, is
    // refused rather than converted.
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
    // Only index 0 changes: later resources of the type and the other types are written back as
    // parsed.
    ofType[0] = data;
    resources.insert(type, ofType);
    return platform::plist::serialize(resources);
}

} // namespace lobforge
