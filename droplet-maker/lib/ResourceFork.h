#pragma once
// The resource fork of a single-file droplet (the form before application
// bundles). Linux files have one data stream, so the fork lives in an extended
// attribute of the file, as the HFS type and creator do (Common/SystemHelpers.h).
// Its content is an XML property list: resource type -> list of resources (data),
// in index order, stored zlib-compressed (qCompress). The attribute's size limit of
// the file system (about 4 KiB on ext4) bounds the script such a droplet can hold.

#include <QByteArray>
#include <QString>
#include <optional>

namespace lobforge {

inline constexpr char kResourceForkAttribute[] = "user.lobpress.resourcefork";
inline const QString kScriptResourceType = QStringLiteral("scpt");

/// The most an uncompressed fork may hold: far beyond any droplet's script, far
/// below what a hostile size field would have us allocate.
inline constexpr qsizetype kResourceForkLimit = 8 * 1024 * 1024;

std::optional<QByteArray> readResourceFork(const QString &path);
/// The fork of an opened file (one the caller has checked).
std::optional<QByteArray> readResourceFork(int fd);
/// The fork from the attribute's stored (compressed) bytes; nullopt when they are
/// not a compressed fork or would unpack beyond kResourceForkLimit.
std::optional<QByteArray> resourceForkFromStored(const QByteArray &stored);
bool writeResourceFork(const QString &path, const QByteArray &fork);

/// The first resource of the type in a fork; nullopt when there is none.
std::optional<QByteArray> firstResource(const QByteArray &fork, const QString &type);
/// The fork with its first resource of the type replaced; nullopt when the fork
/// holds no resource of that type.
std::optional<QByteArray> withFirstResourceReplaced(const QByteArray &fork, const QString &type,
                                                    const QByteArray &data);

} // namespace lobforge
