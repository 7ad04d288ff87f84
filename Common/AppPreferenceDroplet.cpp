// The droplet hand-off: the droplet's target path and script text go into two files
// whose paths are left in the user defaults ("Applet path", "Applet script"), and
// the droplet maker Lobforge, started from our bundle's resources, reads them.
//
// The two files live in a folder of this user's own (mode 0700) below the
// temporary folder: a shared folder under a predictable name would let another
// user plant or read the script the droplet maker compiles.

#include "Common/AppPreference.h"

#include "Common/BundleSupport.h"
#include "Common/SystemHelpers.h"
#include "platform/Bundle.h"
#include "platform/Exception.h"
#include "platform/MacJapanese.h"
#include "platform/SettingsFolders.h"
#include "platform/SystemLog.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kDropletMakerName = QStringLiteral("Lobforge");
const QString kApplicationType = QStringLiteral("app");
const QString kHandOffFolderFormat = QStringLiteral("lobpress-applet-%1");
const QString kErrorName = QStringLiteral("Error");
const QString kFailToSaveAppletReason = QStringLiteral("msgFailToSaveApplet");
/// A script file opened by itself goes to the script editor.
const QString kScriptFileType = QStringLiteral("'TEXT'");
const QString kScriptEditorCreator = QStringLiteral("'ToyS'");

constexpr mode_t kPrivateFolderMode = 0700;
constexpr mode_t kGroupAndOtherBits = 077;

[[noreturn]] void raiseFailToSaveApplet()
{
    platform::raise(BSLocalizedString(kErrorName), BSLocalizedString(kFailToSaveAppletReason));
}

// Makes sure the folder is ours alone: created with mode 0700, or already there as
// a real folder (no link) that this user owns, its group and other bits cleared.
bool preparePrivateFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), kPrivateFolderMode) != 0 && errno != EEXIST) {
        platform::log::writef(QStringLiteral("### ## fail to create \"%@\" (%@)"),
                              {path, QString::fromLocal8Bit(std::strerror(errno))});
        return false;
    }
    struct stat info
    {};
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) {
        platform::log::writef(QStringLiteral("### ## \"%@\" is not a folder of this user"), {path});
        return false;
    }
    if ((info.st_mode & kGroupAndOtherBits) != 0 && ::chmod(native.constData(), kPrivateFolderMode) != 0)
        return false;
    return true;
}

void logIfNotWritable(const QString &path)
{
    if (QFileInfo::exists(path) && ::access(QFile::encodeName(path).constData(), W_OK) != 0)
        platform::log::writef(QStringLiteral("### ## \"%@\" isn't writable"), {path});
}

bool writeAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

platform::TextEncoding AppPreference::defaultCStringEncoding() const
{
    return platform::defaultCStringEncoding();
}

std::optional<QByteArray> AppPreference::_scriptStringToWritableData(const QString &script) const
{
    if (!isOSVer_After10_4() || defaultCStringEncoding() != platform::TextEncoding::MacJapanese)
        return std::nullopt;
    std::optional<QByteArray> bytes = platform::encode(script, platform::TextEncoding::MacJapanese);
    if (!bytes)
        return std::nullopt;
    // Only single-byte 0x5C is the yen sign: the same byte as the second half of a
    // two-byte character stays, so that character is kept intact.
    for (qsizetype i = 0; i < bytes->size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes->at(i));
        if (platform::macjapanese::isDoubleByteLead(byte))
            ++i;
        else if (bytes->at(i) == platform::macjapanese::kYenByte)
            (*bytes)[i] = platform::macjapanese::kScriptBackslashByte;
    }
    return bytes;
}

std::optional<QByteArray> AppPreference::_scriptBytes(const QString &script) const
{
    if (std::optional<QByteArray> bytes = _scriptStringToWritableData(script))
        return bytes;
    return platform::encode(script, defaultCStringEncoding());
}

void AppPreference::makeDroplet(const QString &dropletPath, const QString &script,
                                std::function<void()> makerEnded) const
{
    const QString maker = BSPrincipalBundle().pathForResource(kDropletMakerName, kApplicationType);
    if (maker.isEmpty())
        return; // this build carries no droplet maker
    _makeDropletWithMaker(maker, dropletPath, script, std::move(makerEnded));
}

void AppPreference::_makeDropletWithMaker(const QString &maker, const QString &dropletPath, const QString &script,
                                          std::function<void()> makerEnded) const
{
    if (!QFileInfo::exists(maker)) {
        // The maker went away: leave the script where the droplet was to be, for
        // the script editor to open.
        const std::optional<QByteArray> bytes = _scriptBytes(script);
        if (!bytes || !writeAtomically(dropletPath, *bytes)) {
            platform::log::writef(QStringLiteral("### ## fail to save applet \"%@\""), {dropletPath});
            raiseFailToSaveApplet();
        }
        changeFileTypeAndCreator(dropletPath, kScriptFileType, kScriptEditorCreator);
        platform::workspace::openPath(dropletPath);
        return;
    }

    const QString temporary = platform::folders::temporaryDirectory();
    QString folder;
    bool folderReady = true;
    if (temporary.isEmpty()) {
        folder = platform::Bundle(maker).resourcePath();
    } else {
        folder = temporary + u'/' + kHandOffFolderFormat.arg(::getuid());
        folderReady = preparePrivateFolder(folder); // nothing is written into a folder not ours
    }
    const QString pathFile = folder + u'/' + kAppletPathFileName;
    const QString scriptFile = folder + u'/' + kAppletScriptFileName;

    logIfNotWritable(pathFile);
    const std::optional<QByteArray> pathBytes = platform::encode(dropletPath, defaultCStringEncoding());
    const bool pathWritten = folderReady && pathBytes && writeAtomically(pathFile, *pathBytes);
    if (!pathWritten)
        platform::log::writef(QStringLiteral("### ## fail to update \"%@\""), {pathFile});

    logIfNotWritable(scriptFile);
    const std::optional<QByteArray> scriptBytes = _scriptBytes(script);
    if (!folderReady || !scriptBytes || !writeAtomically(scriptFile, *scriptBytes)) {
        platform::log::writef(QStringLiteral("### ## fail to update \"%@\""), {scriptFile});
        platform::log::writef(QStringLiteral("### ## fail to save applet \"%@\""), {dropletPath});
        raiseFailToSaveApplet();
    }
    if (!pathWritten) {
        platform::log::writef(QStringLiteral("### ## fail to save applet \"%@\""), {dropletPath});
        raiseFailToSaveApplet();
    }

    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.setObject(kAppletPathKey, pathFile);
    defaults.setObject(kAppletScriptKey, scriptFile);
    if (!defaults.synchronize()) {
        platform::log::write(QStringLiteral("### ## fail to synchronize userDefaults"));
        raiseFailToSaveApplet();
    }

    // Nothing comes back: the maker reads the two keys, writes the droplet and quits.
    // A caller that watches learns when it has ended and looks at what it wrote.
    const bool launched = makerEnded ? platform::workspace::launchApplicationWithExitHandler(maker, {}, makerEnded)
                                     : platform::workspace::launchApplication(maker);
    if (!launched) {
        platform::log::writef(QStringLiteral("### ## fail to launch \"%@\""), {maker});
        if (makerEnded)
            makerEnded();
    }
}
