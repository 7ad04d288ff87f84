#pragma once
// Opening a file that another user may have planted or changed: a regular file
// only (a FIFO, device or socket would block or never end), opened without
// blocking and checked on the open descriptor, so nothing can be swapped in
// between the check and the read. What else a file must be differs with where it
// comes from; the callers say it with FileCheck flags, checked here in one order:
// the name (a link), the kind, the owner, who may write it, the size.
//
//   auto file = openRegularFile(path, FileCheck::NoFollow | FileCheck::OwnedByEffectiveUser, kMaxBytes);
//   if (!file)
//       return refusedFor(file.refusal);

#include "platform/UniqueFd.h"

#include <QByteArray>
#include <QFlags>
#include <QString>

#include <optional>

namespace platform::safefile {

enum class FileCheck : unsigned {
    /// The final name may not be a symbolic link (a link planted under an expected name).
    NoFollow = 0x1,
    /// Owned by the effective user: files of the running program's own kind.
    OwnedByEffectiveUser = 0x2,
    /// Owned by the real user: files handed over by the user who started a program
    /// that may run with another effective user.
    OwnedByRealUser = 0x4,
    /// Neither the group nor others may write it.
    NotWritableByOthers = 0x8,
};
Q_DECLARE_FLAGS(FileChecks, FileCheck)

/// Why a file was not opened.
enum class FileRefusal {
    None,
    CannotOpen,       ///< open() or fstat() failed; errno is in RegularFile::error
    SymbolicLink,     ///< NoFollow: the name is a symbolic link
    NotRegular,       ///< a folder, FIFO, device or socket
    OtherOwner,       ///< OwnedByEffectiveUser / OwnedByRealUser
    WritableByOthers, ///< NotWritableByOthers
    TooLarge,         ///< larger than the limit
};

/// No limit on a file's size.
inline constexpr qint64 kNoSizeLimit = -1;

/// An opened regular file, or why not.
struct RegularFile
{
    UniqueFd fd;     ///< open for blocking reads; not valid when refused
    qint64 size = 0; ///< the size when opened
    FileRefusal refusal = FileRefusal::None;
    int error = 0; ///< errno of CannotOpen

    explicit operator bool() const { return refusal == FileRefusal::None; }
};

/// Opens the file at \a path for reading when it is a regular file that passes
/// \a checks and holds at most \a maxBytes (kNoSizeLimit: any size).
RegularFile openRegularFile(const QString &path, FileChecks checks, qint64 maxBytes = kNoSizeLimit);

/// Reads an opened file to its end: at most \a maxBytes. nullopt when a read fails
/// (errno tells why) or there is more (the file grew after it was opened; then
/// *tooLarge is set).
std::optional<QByteArray> readToEnd(const RegularFile &file, qint64 maxBytes, bool *tooLarge = nullptr);

} // namespace platform::safefile

Q_DECLARE_OPERATORS_FOR_FLAGS(platform::safefile::FileChecks)
