/*
 * Answers per-application settings from the bundled miscellaneous table and builds the paths of
 * the settings folders from them. The name methods go through _infomationsForAppType; the folder
 * methods meet in _subFolderPathArray, which needs the product and sub-folder names from that same
 * table, and the favorite list is then read from the folder so found. variantPolicy() can switch
 * some answers to the current destination or to another form. The current destination and the
 * cached language choice are shared state, guarded by one mutex in the private data.
 */
#include "Common/AppPreference.h"
#include "Common/AppPreference_p.h"

#include "Common/BuildVariant.h"
#include "Common/BundleSupport.h"
#include "Common/FavoriteFile.h"
#include "Common/IotTypes.h"
#include "Common/SystemHelpers.h"
#include "platform/Bundle.h"
#include "platform/SettingsFolders.h"
#include "platform/SystemLog.h"
#include "platform/SystemVersion.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

#include <cerrno>
#include <functional>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace {

const QString kMiscellaneousResource = QStringLiteral("miscellaneous");
const QString kBundleNameKey = QStringLiteral("CFBundleName");
const QString kClassicImageName = QStringLiteral("Classic");
const QString kProfileExtension = QStringLiteral(".cps");
const QString kPreferencesComponent = QStringLiteral("Preferences");
const QString kPrintersComponent = QStringLiteral("Printers");
const QString kLibraryComponent = QStringLiteral("Library");
const QString kOptionWindowTitle = QStringLiteral("OV Lobsuite");
const QString kOptionWindowTitleFormat = QStringLiteral("OV Lobsuite for %@");
const QString kSuiteOptionWindowTitleFormat = QStringLiteral("Lobsuite - %@");
const QString kShortVersionKey = QStringLiteral("CFBundleShortVersionString");

/// Gestalt value of 10.7, from which on the newer folder layout applies.
constexpr unsigned kLionGestaltValue = 0x1070;
/// Folders made for settings are shared by the users of the machine.
constexpr mode_t kSettingsFolderMode = 0775;

/// The device type of the printers this application drives.
constexpr qint32 kDestinationIotType = 4;

bool isExistingFolder(const QByteArray &path)
{
    struct stat info
    {};
    // lstat does not follow links, so a symbolic link to a folder answers false. In
    // _createDirectoryRecursively mkdir then fails on the link, its mode is left alone and the
    // walk goes on through it.
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

AppPreference &AppPreference::sharedInstance()
{
    // Never destroyed: workers may still ask for it while the process ends.
    static AppPreference *instance = new AppPreference;
    return *instance;
}

AppPreference::AppPreference() : d(std::make_unique<Private>()) {}
// Has to be defined here: unique_ptr needs the complete Private to delete it, and the header only
// declares that type.
AppPreference::~AppPreference() = default;

// --- miscellaneous.plist ----------------------------------------------------------

QVariant AppPreference::_infomationsForAppType(const QString &appName, const QString &key) const
{
    const auto table = DictionaryNamed(kMiscellaneousResource, BSPrincipalBundle());
    QString name = appName;
    // Null stands for the running application. An empty but non-null name is not replaced and ends
    // in the logged failure below.
    if (name.isNull())
        name = BSPrincipalBundle().objectForInfoDictionaryKey(kBundleNameKey).toString();
    if (!table || name.isEmpty() || !table->contains(name) || table->value(name).typeId() != QMetaType::QVariantMap) {
        platform::log::write(QStringLiteral("### ## fail to retrieve infomations dictionary"));
        return QVariant();
    }
    QVariantMap entry = table->value(name).toMap();
    // The launcher keeps one entry per version of itself inside its own entry.
    if (appName.isNull() && variantPolicy().infoEntryPerVersion) {
        const QString version = BSPrincipalBundle().objectForInfoDictionaryKey(kShortVersionKey).toString();
        // A dictionary found under the version replaces the outer entry altogether, so keys that
        // stand only in the outer one are then not seen. Without such a dictionary the outer entry
        // is used as it is.
        const QVariant forVersion = version.isEmpty() ? QVariant() : entry.value(version);
        if (forVersion.typeId() == QMetaType::QVariantMap)
            entry = forVersion.toMap();
    }
    // A key missing from the entry gives an invalid value without a log line; the callers'
    // toString() and toList() turn that into an empty result.
    return entry.value(key);
}

QString AppPreference::_productFolderNameWithAppName(const QString &appName) const
{
    return _infomationsForAppType(appName, kProductFolderNameKey).toString();
}

QString AppPreference::_subFolderNameWithAppName(const QString &appName) const
{
    return _infomationsForAppType(appName, kSubFolderNameKey).toString();
}

QString AppPreference::optionWindowTitleWithAppName(const QString &appName) const
{
    const QString suffix = _infomationsForAppType(appName, kOptionWindowTitleSuffixKey).toString();
    // replace() changes the string it is called on, so both forms work on a copy of the shared
    // constant. A suffix "Pro" gives "Lobsuite - Pro" here and "OV Lobsuite for Pro" below.
    if (variantPolicy().optionWindowTitleNamesSuite)
        return QString(kSuiteOptionWindowTitleFormat).replace(QStringLiteral("%@"), suffix);
    if (suffix.isEmpty())
        return kOptionWindowTitle;
    return QString(kOptionWindowTitleFormat).replace(QStringLiteral("%@"), suffix);
}

QString AppPreference::nbpTypeWithAppName(const QString &appName) const
{
    return _infomationsForAppType(appName, kNbpTypeKey).toString();
}

QStringList AppPreference::supportedIotTypesWithAppName(const QString &appName) const
{
    QStringList types;
    for (const QVariant &value : _infomationsForAppType(appName, kSupportedIotTypesKey).toList())
        types << value.toString();
    return types;
}

QString AppPreference::ppdFileNameWithAppName(const QString &appName) const
{
    // The launcher's names follow the product of the current destination.
    if (const auto current = variantPolicy().resourcesFollowDestinationProduct ? getDestinationInfo() : nullptr)
        return lobsuite::ppdFileName(*current);
    // The plist's name serves both when the policy is off and when no destination has been set
    // yet. The two methods below follow the same rule.
    return _infomationsForAppType(appName, kPpdFileNameKey).toString();
}

QString AppPreference::panesTreeFileNameWithAppName(const QString &appName) const
{
    if (const auto current = variantPolicy().resourcesFollowDestinationProduct ? getDestinationInfo() : nullptr)
        return lobsuite::panesTreeFileName(*current);
    return _infomationsForAppType(appName, kPanesTreeFileNameKey).toString();
}

QString AppPreference::convertTableFileNameWithAppName(const QString &appName) const
{
    if (const auto current = variantPolicy().resourcesFollowDestinationProduct ? getDestinationInfo() : nullptr)
        return lobsuite::convertTableFileName(*current);
    return _infomationsForAppType(appName, kConvertTableFileNameKey).toString();
}

// --- settings folders --------------------------------------------------------------

QStringList AppPreference::favoriteFolderPathArray(bool createIfNeed) const
{
    return _subFolderPathArray(kFavoriteKind, createIfNeed);
}

QStringList AppPreference::profileFolderPathArray(bool createIfNeed) const
{
    return _subFolderPathArray(kProfileKind, createIfNeed);
}

QStringList AppPreference::spotColorFolderPathArray(bool createIfNeed) const
{
    return _subFolderPathArray(kSpotColorKind, createIfNeed);
}

QStringList AppPreference::spotColorDataUserFolderPathArray(bool createIfNeed) const
{
    return _subFolderPathArray(kSpotColorDataUserKind, createIfNeed);
}

// The path has the form base/component/Orvanel/product/sub/kind. Favorites belong to the user and
// start from the user's Library; the other kinds start from the local Library of the machine.
QStringList AppPreference::_subFolderPathArray(const QString &kind, bool createIfNeed) const
{
    const bool newLayout = platform::systemVersion().gestaltValue() >= kLionGestaltValue;
    QString base;
    QString component;
    if (kind == kFavoriteKind) {
        base = platform::folders::userLibrary();
        if (newLayout) {
            // A per-application container path still leads to the user's own Library.
            // Only a whole "Library" component counts, so that a folder merely named
            // like it (".../Library-old/...") does not cut the path short.
            QStringList components = base.split(u'/');
            // The first match is the one wanted: "/Users/me/Library/Containers/x/Data/Library"
            // splits into "", "Users", "me", "Library" and so on, at is 3, and the first four
            // parts join to "/Users/me/Library". The empty first part brings back the leading
            // slash.
            const qsizetype at = components.indexOf(kLibraryComponent);
            if (at >= 0)
                base = components.mid(0, at + 1).join(u'/');
        }
        component = kPreferencesComponent;
    } else {
        base = platform::folders::localLibrary();
        // Only these shared kinds move with the system version; favorites use Preferences in both
        // layouts.
        component = newLayout ? kPreferencesComponent : kPrintersComponent;
    }
    // Joined with an empty base, the path would start at the root of the disk, as
    // "/Preferences/...".
    if (base.isEmpty())
        return {};

    const QString product = _productFolderNameWithAppName();
    const QString sub = _subFolderNameWithAppName();
    if (product.isEmpty() || sub.isEmpty())
        return {}; // no folder can be named without the product's names

    const QString path = QDir::cleanPath(
        QStringList{base, component, kVendorFolderName, product, sub, kind}.join(u'/'));
    if (createIfNeed && !QFileInfo::exists(path))
        _createDirectoryRecursively(path);
    // The path is answered even if the folder is missing or could not be made, so callers must be
    // ready for a folder that is not there.
    return {path};
}

void AppPreference::_createDirectoryRecursively(const QString &path)
{
    const QStringList components = path.split(u'/', Qt::SkipEmptyParts);
    // An absolute path starts from an empty string, so the first step gives "/Library"; a relative
    // one starts from "." and gives "./name". The walk goes from the top down because mkdir makes
    // a single level and needs the parent to exist.
    QString partial = path.startsWith(u'/') ? QString() : QStringLiteral(".");
    for (const QString &component : components) {
        partial += u'/' + component;
        const QByteArray native = QFile::encodeName(partial);
        if (isExistingFolder(native))
            continue;
        // The explicit chmod keeps the umask from narrowing the shared bits.
        if (::mkdir(native.constData(), kSettingsFolderMode) == 0)
            ::chmod(native.constData(), kSettingsFolderMode);
    }
}

QString AppPreference::firstProfileFolder(bool createIfNeed) const
{
    const QStringList paths = profileFolderPathArray(createIfNeed);
    return paths.isEmpty() ? platform::folders::homeDirectory() : paths.first();
}

QString AppPreference::firstSpotColorFolder(bool createIfNeed) const
{
    const QStringList paths = spotColorFolderPathArray(createIfNeed);
    return paths.isEmpty() ? platform::folders::homeDirectory() : paths.first();
}

QString AppPreference::firstSpotColorDataUserFolder(bool createIfNeed) const
{
    const QStringList paths = spotColorDataUserFolderPathArray(createIfNeed);
    return paths.isEmpty() ? platform::folders::homeDirectory() : paths.first();
}

namespace {

// The visible regular files of the folder whose names the filter accepts, in name order.
QStringList filesMatching(const QString &folder, const std::function<bool(const QString &)> &accepts)
{
    const QByteArray native = QFile::encodeName(folder);
    DIR *dir = ::opendir(native.constData());
    if (!dir) {
        // A folder that cannot be opened gives the same empty list as one without matches; only
        // the log tells them apart.
        platform::log::write(QStringLiteral("### ## Fail to list \"%1\" (%2)")
                                 .arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
        return {};
    }
    QStringList names;
    while (const dirent *entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        // The dot test also drops "." and "..". Names are filtered before any file status is asked
        // for, so that cost falls on the candidates only.
        if (name.startsWith(u'.') || !accepts(name))
            continue;
        names << name;
    }
    ::closedir(dir);
    // readdir promises no order. This sort goes by character code, so capitals come before small
    // letters.
    names.sort();

    QStringList paths;
    for (const QString &name : names) {
        const QString path = folder + u'/' + name;
        const QFileInfo info(path);
        // QFileInfo follows links: a link to a file is listed, while one whose target is gone
        // fails exists().
        if (info.exists() && !info.isDir() && !isFileInVisible(path))
            paths << path;
    }
    return paths;
}

} // namespace

QStringList AppPreference::_pathArrayForOneProfileFolder(const QString &folder) const
{
    // The case of the extension counts: "a.cps" is listed, "a.CPS" is not.
    return filesMatching(folder,
                         [](const QString &name) { return name.endsWith(kProfileExtension, Qt::CaseSensitive); });
}

QStringList AppPreference::_pathArrayForOneFavoriteFolder(const QString &folder) const
{
    return filesMatching(folder, &FavoriteFile::hasExtension);
}

QStringList AppPreference::arrayForFavoritePath() const
{
    QStringList paths;
    // Asking for creation lets a first run give an empty list instead of a logged failure to open
    // the folder.
    for (const QString &folder : favoriteFolderPathArray(true))
        paths << _pathArrayForOneFavoriteFolder(folder);
    return paths;
}

// --- current destination and constants --------------------------------------------

DestinationInfoPtr AppPreference::getDestinationInfo() const
{
    // The mutex covers the pointer only. The record behind it is shared with whoever else holds
    // it, so changes to its contents are not guarded here.
    QMutexLocker lock(&d->mutex);
    return d->destinationInfo;
}

void AppPreference::setDestinationInfo(const DestinationInfoPtr &info)
{
    // Since null is turned away, a destination once set can be replaced but not cleared.
    if (!info)
        return;
    QMutexLocker lock(&d->mutex);
    d->destinationInfo = info;
}

bool AppPreference::isJapanesePreferred() const
{
    QMutexLocker lock(&d->mutex);
    // Unset until the first call. The lookup runs with the mutex held, so two threads cannot both
    // decide it, and later calls return the kept answer even if the preference changes.
    if (!d->japanesePreferred) {
        const QString first = BSPrincipalBundle().preferredLocalization();
        // A localization may carry the old-style language name or the ISO code, so both are
        // accepted; the match is exact, and a form such as "ja-JP" would not count.
        d->japanesePreferred = first == QStringLiteral("Japanese") || first == QStringLiteral("ja");
    }
    return *d->japanesePreferred;
}

platform::TextEncoding AppPreference::stringEncodingForServer() const
{
    return variantPolicy().serverEncoding;
}

qint32 AppPreference::destinationIotType() const
{
    // With the policy on, the current destination's own type wins; as long as none is set, the
    // fixed type is answered, just as with the policy off.
    if (variantPolicy().resourcesFollowDestinationProduct) {
        if (const auto current = getDestinationInfo())
            return current->iotType();
    }
    return kDestinationIotType;
}

QString AppPreference::clasicIcon() const
{
    return BSPrincipalBundle().pathForImageResource(kClassicImageName);
}
