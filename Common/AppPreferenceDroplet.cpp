// The droplet hand-off: the droplet's target path and script text go into two files
// whose paths are left in the user defaults ("Applet path", "Applet script"), and
// the droplet maker Lobforge, started from our bundle's resources, reads them.
//
// The two files live in a new folder of this user's own (mode 0700, a name nobody
// can guess) in the user's runtime folder, or the temporary folder without one: a
// folder under a predictable name in a shared place could be taken by another user
// first, to plant or read the script the droplet maker compiles, or to make every
// save fail. Each save leaves its folder to the maker and removes the one before.

#include "Common/AppPreference.h"

#include "Common/BundleSupport.h"
#include "Common/SystemHelpers.h"
#include "platform/AtomicFile.h"
#include "platform/Bundle.h"
#include "platform/Exception.h"
#include "platform/MacJapanese.h"
#include "platform/SafeFile.h"
#include "platform/SystemLog.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"

#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kDropletMakerName = QStringLiteral("Lobforge");
const QString kApplicationType = QStringLiteral("app");
const QString kHandOffFolderPrefix = QStringLiteral("lobpress-applet-");
const QString kErrorName = QStringLiteral("Error");
const QString kFailToSaveAppletReason = QStringLiteral("msgFailToSaveApplet");
/// A script file opened by itself goes to the script editor.
const QString kScriptFileType = QStringLiteral("'TEXT'");
const QString kScriptEditorCreator = QStringLiteral("'ToyS'");

[[noreturn]] void raiseFailToSaveApplet()
{
    platform::raise(BSLocalizedString(kErrorName), BSLocalizedString(kFailToSaveAppletReason));
}

// The hand-off folder of an earlier save, named by the key, goes once a new one is
// made: only a folder of ours that this code made in the same place.
void removeEarlierHandOffFolder(const QString &base)
{
    const QString pathFile = platform::UserDefaults::standard().stringForKey(AppPreference::kAppletPathKey);
    if (pathFile.isEmpty())
        return;
    const QString earlier = QFileInfo(pathFile).absolutePath();
    const QFileInfo folder(earlier);
    if (folder.absolutePath() == QFileInfo(base).absoluteFilePath()
        && folder.fileName().startsWith(kHandOffFolderPrefix) && !platform::safefile::replaceRefusal(earlier))
        platform::safefile::removeItem(earlier);
}

void logIfNotWritable(const QString &path)
{
    if (QFileInfo::exists(path) && ::access(QFile::encodeName(path).constData(), W_OK) != 0)
        platform::log::writef(QStringLiteral("### ## \"%@\" isn't writable"), {path});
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

void AppPreference::makeDroplet(const QString &dropletPath, const QString &script, MakerEnded makerEnded) const
{
    const QString maker = BSPrincipalBundle().pathForResource(kDropletMakerName, kApplicationType);
    if (maker.isEmpty())
        return; // this build carries no droplet maker
    _makeDropletWithMaker(maker, dropletPath, script, std::move(makerEnded));
}

void AppPreference::_makeDropletWithMaker(const QString &maker, const QString &dropletPath, const QString &script,
                                          MakerEnded makerEnded) const
{
    if (!QFileInfo::exists(maker)) {
        // The maker went away: leave the script where the droplet was to be, for
        // the script editor to open.
        const std::optional<QByteArray> bytes = _scriptBytes(script);
        if (!bytes || !platform::atomicfile::write(dropletPath, *bytes)) {
            platform::log::writef(QStringLiteral("### ## fail to save applet \"%@\""), {dropletPath});
            raiseFailToSaveApplet();
        }
        changeFileTypeAndCreator(dropletPath, kScriptFileType, kScriptEditorCreator);
        platform::workspace::openPath(dropletPath);
        return;
    }

    const QString base = platform::safefile::privateFolderBase();
    QString folder;
    bool folderReady = true;
    if (base.isEmpty()) {
        folder = platform::Bundle(maker).resourcePath();
    } else {
        removeEarlierHandOffFolder(base);
        QString error;
        folder = platform::safefile::makePrivateFolder(base, kHandOffFolderPrefix, &error);
        folderReady = !folder.isEmpty();
        if (!folderReady) {
            platform::log::writef(QStringLiteral("### ## fail to create a folder in \"%@\" (%@)"), {base, error});
            folder = base + u'/' + kHandOffFolderPrefix;
        }
    }
    const QString pathFile = folder + u'/' + kAppletPathFileName;
    const QString scriptFile = folder + u'/' + kAppletScriptFileName;

    logIfNotWritable(pathFile);
    const std::optional<QByteArray> pathBytes = platform::encode(dropletPath, defaultCStringEncoding());
    const bool pathWritten = folderReady && pathBytes && platform::atomicfile::write(pathFile, *pathBytes);
    if (!pathWritten)
        platform::log::writef(QStringLiteral("### ## fail to update \"%@\""), {pathFile});

    logIfNotWritable(scriptFile);
    const std::optional<QByteArray> scriptBytes = _scriptBytes(script);
    if (!folderReady || !scriptBytes || !platform::atomicfile::write(scriptFile, *scriptBytes)) {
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

    // The maker reads the two keys, writes the droplet and quits; its exit status
    // tells a caller that watches whether it wrote the droplet.
    const bool launched = makerEnded ? platform::workspace::launchApplicationWithExitHandler(maker, {}, makerEnded)
                                     : platform::workspace::launchApplication(maker);
    if (!launched) {
        platform::log::writef(QStringLiteral("### ## fail to launch \"%@\""), {maker});
        if (makerEnded)
            makerEnded(false);
    }
}
