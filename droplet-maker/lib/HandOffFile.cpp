/*
 * Takes in hand-off files in two separate steps: readHandOffFile checks the folder, then the file,
 * and returns raw bytes, and handOffText turns such bytes into text. Any failed check ends the
 * read with a reason and no partial data.
 */
#include "droplet-maker/lib/HandOffFile.h"

#include "platform/MacJapanese.h"
#include "platform/RegularFile.h"
#include "platform/SafeFile.h"
#include "platform/TextEncoding.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace lobforge {

namespace {

constexpr mode_t kWritableByOthers = S_IWGRP | S_IWOTH;
constexpr uid_t kRoot = 0;

// Reads the current errno, so it must be called directly after the failing call, before anything
// else can change it.
QString systemError()
{
    return platform::safefile::errnoText(errno);
}

} // namespace

std::optional<QByteArray> readHandOffFile(const QString &path, qint64 limit, QString *error)
{
    auto refuse = [&](const QString &reason) -> std::optional<QByteArray> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    const QString folder = QFileInfo(path).absolutePath();
    struct stat folderInfo
    {};
    // lstat does not follow a link in the last path component, so a linked folder shows up as
    // something other than a directory and is refused below.
    if (::lstat(QFile::encodeName(folder).constData(), &folderInfo) != 0)
        return refuse(systemError());
    if (!S_ISDIR(folderInfo.st_mode))
        return refuse(QStringLiteral("its folder is reached through a symbolic link"));
    // Mode 0755 passes, but 0775 is refused for its group write bit. A sticky folder such as /tmp
    // with mode 1777 is refused too, as the sticky bit is not considered.
    if ((folderInfo.st_uid != ::getuid() && folderInfo.st_uid != kRoot) || (folderInfo.st_mode & kWritableByOthers))
        return refuse(QStringLiteral("its folder may be written by another user"));

    // The file is the user's own: the real user's, as the user who started us.
    using platform::safefile::FileCheck;
    using platform::safefile::FileRefusal;
    const platform::safefile::RegularFile file = platform::safefile::openRegularFile(
        path, FileCheck::NoFollow | FileCheck::OwnedByRealUser | FileCheck::NotWritableByOthers, limit);
    switch (file.refusal) {
    case FileRefusal::None: break;
    case FileRefusal::CannotOpen: return refuse(platform::safefile::errnoText(file.error));
    case FileRefusal::SymbolicLink: return refuse(QStringLiteral("it is a symbolic link"));
    case FileRefusal::NotRegular: return refuse(QStringLiteral("it is not a regular file"));
    case FileRefusal::OtherOwner: return refuse(QStringLiteral("it belongs to another user"));
    case FileRefusal::WritableByOthers: return refuse(QStringLiteral("it may be written by another user"));
    case FileRefusal::TooLarge: return refuse(QStringLiteral("it is larger than %1 bytes").arg(limit));
    }
    bool tooLarge = false;
    // The limit applies again while reading, since the file may have grown after its size was
    // checked.
    std::optional<QByteArray> bytes = platform::safefile::readToEnd(file, limit, &tooLarge);
    if (!bytes)
        return refuse(tooLarge ? QStringLiteral("it is larger than %1 bytes").arg(limit) : systemError());
    return bytes;
}

std::optional<QString> handOffText(const QByteArray &bytes)
{
    const platform::TextEncoding encoding = platform::defaultCStringEncoding();
    if (encoding != platform::TextEncoding::MacJapanese)
        return platform::decode(bytes, encoding);
    QByteArray unmarked = bytes;
    // Lead bytes skip their trail byte, because a trail may have the same value as the lone
    // backslash byte: 0x83 0x80 is one character and stays, while a single 0x80 is replaced.
    // Replacing bytes without this pairing would corrupt such characters.
    for (qsizetype i = 0; i < unmarked.size(); ++i) {
        if (platform::macjapanese::isDoubleByteLead(static_cast<unsigned char>(unmarked.at(i))))
            ++i;
        else if (unmarked.at(i) == platform::macjapanese::kScriptBackslashByte)
            unmarked[i] = platform::macjapanese::kYenByte;
    }
    return platform::decode(unmarked, encoding);
}

} // namespace lobforge
