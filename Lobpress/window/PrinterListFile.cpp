/*
 * Reads the printer-list file at a given path and gives back its lines, or one localized sentence
 * saying why it was refused. The tests run from cheap to costly: the open with its file checks,
 * the bounded read, the UTF-8 decoding, then the first line as a destination. The first test that
 * fails ends the read, so lines are filled only when ok is true.
 */
#include "Lobpress/window/PrinterListFile.h"

#include "Common/BundleSupport.h"
#include "Common/DestinationInfo.h"
#include "platform/RegularFile.h"
#include "platform/SettingsFolders.h"

#include <QByteArray>
#include <QStringDecoder>

#include <optional>

namespace lobpress::window {

namespace {

const QString kFileNamePrefix = QStringLiteral("/__VKTL_PRINTER_LIST_");

// Leaves ok at false and lines empty; the path takes the place of "%@" in the translated sentence.
PrinterListFile::Result refused(const char *reasonKey, const QString &path)
{
    PrinterListFile::Result result;
    result.error = BSLocalizedString(reasonKey).replace(QStringLiteral("%@"), path);
    return result;
}

// A parsed destination is not enough: zone, type and object must each be non-empty.
bool namesDestination(const QString &line)
{
    const DestinationInfoPtr destination = DestinationInfo::destinationInfoWithString(line);
    return destination && !destination->nbpZone().isEmpty() && !destination->nbpType().isEmpty()
           && !destination->nbpObject().isEmpty();
}

} // namespace

QString PrinterListFile::pathPrefix()
{
    return platform::folders::varTmp() + kFileNamePrefix;
}

bool PrinterListFile::isPrinterListPath(const QString &path)
{
    // Compares text only: the path is not normalized and the file need not exist.
    return path.startsWith(pathPrefix(), Qt::CaseSensitive);
}

PrinterListFile::Result PrinterListFile::read(const QString &path)
{
    // A symbolic link planted under the expected name is refused, as is another
    // user's file.
    using platform::safefile::FileCheck;
    using platform::safefile::FileRefusal;
    const platform::safefile::RegularFile file = platform::safefile::openRegularFile(
        path, FileCheck::NoFollow | FileCheck::OwnedByEffectiveUser, kMaxBytes);
    switch (file.refusal) {
    case FileRefusal::None: break;
    case FileRefusal::CannotOpen:
    case FileRefusal::SymbolicLink:
    case FileRefusal::WritableByOthers: // not asked
        return refused("The printer list %@ cannot be read.", path);
    case FileRefusal::NotRegular: return refused("The printer list %@ is not a regular file.", path);
    case FileRefusal::OtherOwner: return refused("The printer list %@ belongs to another user.", path);
    case FileRefusal::TooLarge: return refused("The printer list %@ is too large.", path);
    }
    // The limit is applied again while reading, since the file can grow after it was opened. The
    // flag tells that case from a failed read.
    bool tooLarge = false;
    const std::optional<QByteArray> bytes = platform::safefile::readToEnd(file, kMaxBytes, &tooLarge);
    if (!bytes)
        return refused(tooLarge ? "The printer list %@ is too large." : "The printer list %@ cannot be read.", path);

    // The error state is known only once the decoded data has become a QString, so hasError() is
    // asked after that.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return refused("The printer list %@ is not UTF-8 text.", path);
    // split() keeps empty parts and so gives at least one line, even for an empty file;
    // constFirst() therefore has an element to return.
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (!namesDestination(lines.constFirst()))
        return refused("The printer list %@ does not name a destination.", path);

    Result result;
    result.ok = true;
    result.lines = lines;
    return result;
}

} // namespace lobpress::window
