#pragma once
// The process-wide configuration service: per-application names from the bundle's
// miscellaneous.plist, the settings folders (favorites, profiles, spot colours), the
// destination lists kept in the user defaults (their passwords in the credential
// store), a few build constants and the option window's current destination.
//
// An "application name" argument left null means the running application's
// CFBundleName, which is what every caller passes.
//
// Thread-safe: workers read the constants and the current destination.

#include "Common/DestinationInfo.h"
#include "Common/PopupState.h"
#include "platform/TextEncoding.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class AppPreference
{
public:
    /// User-defaults keys of the destination lists.
    static inline const QString kDestinationsHttpKey = QStringLiteral("destinations_http");
    static inline const QString kDestinationsPapKey = QStringLiteral("destinations_pap");

    /// Keys of an application's entry in miscellaneous.plist.
    static inline const QString kProductFolderNameKey = QStringLiteral("productFolderName");
    static inline const QString kSubFolderNameKey = QStringLiteral("subFolderName");
    static inline const QString kOptionWindowTitleSuffixKey = QStringLiteral("optionWindowTitleSuffix");
    static inline const QString kNbpTypeKey = QStringLiteral("nbpType");
    static inline const QString kSupportedIotTypesKey = QStringLiteral("supportedIotTypes");
    static inline const QString kPpdFileNameKey = QStringLiteral("ppdFileName");
    static inline const QString kPanesTreeFileNameKey = QStringLiteral("panesTreeFileName");
    static inline const QString kConvertTableFileNameKey = QStringLiteral("convertTableFileName");

    /// Kinds of settings folder.
    static inline const QString kFavoriteKind = QStringLiteral("favorite");
    static inline const QString kProfileKind = QStringLiteral("profile");
    static inline const QString kSpotColorKind = QStringLiteral("SpotColor");
    static inline const QString kSpotColorDataUserKind = QStringLiteral("SpotColorDataUser");

    /// The vendor folder between the Library's Preferences folder and the product folder.
    static inline const QString kVendorFolderName = QStringLiteral("Orvanel");

    static AppPreference &sharedInstance();

    AppPreference();
    virtual ~AppPreference();
    AppPreference(const AppPreference &) = delete;
    AppPreference &operator=(const AppPreference &) = delete;

    // --- miscellaneous.plist ------------------------------------------------------
    /// The value for `key` in the application's entry; invalid when the plist, the
    /// entry or the application name is missing (logged).
    QVariant _infomationsForAppType(const QString &appName, const QString &key) const;
    QString _productFolderNameWithAppName(const QString &appName = QString()) const;
    QString _subFolderNameWithAppName(const QString &appName = QString()) const;
    /// "OV Lobsuite for <suffix>"; without a suffix in the plist, "OV Lobsuite".
    QString optionWindowTitleWithAppName(const QString &appName = QString()) const;
    QString nbpTypeWithAppName(const QString &appName = QString()) const;
    QStringList supportedIotTypesWithAppName(const QString &appName = QString()) const;
    virtual QString ppdFileNameWithAppName(const QString &appName = QString()) const;
    virtual QString panesTreeFileNameWithAppName(const QString &appName = QString()) const;
    virtual QString convertTableFileNameWithAppName(const QString &appName = QString()) const;

    // --- settings folders ---------------------------------------------------------
    /// The kind's folder as a list of one path (none when no Library folder exists);
    /// missing folders are created (mode 0775) when `createIfNeed` is set.
    QStringList favoriteFolderPathArray(bool createIfNeed) const;
    QStringList profileFolderPathArray(bool createIfNeed) const;
    QStringList spotColorFolderPathArray(bool createIfNeed) const;
    QStringList spotColorDataUserFolderPathArray(bool createIfNeed) const;
    QStringList _subFolderPathArray(const QString &kind, bool createIfNeed) const;
    /// Creates every missing folder of the path with permission bits 0775 (whatever
    /// the umask). Failures are silent; a later use of the folder finds out.
    static void _createDirectoryRecursively(const QString &path);

    /// The first path of the kind's list, or the home folder when there is none.
    QString firstProfileFolder(bool createIfNeed) const;
    QString firstSpotColorFolder(bool createIfNeed) const;
    QString firstSpotColorDataUserFolder(bool createIfNeed) const;

    /// The visible profile (.cps) / favorite (.pfj) files of one folder, in listing order.
    QStringList _pathArrayForOneProfileFolder(const QString &folder) const;
    QStringList _pathArrayForOneFavoriteFolder(const QString &folder) const;
    /// Every favorite file of the favorite folders (created when missing).
    QStringList arrayForFavoritePath() const;

    // --- destination lists --------------------------------------------------------
    /// Whether a destination list read fills in the passwords.
    enum class PasswordRead {
        FromStore, ///< from the credential store (a request to the Secret Service per entry)
        Skip,      ///< left out: the caller needs the addresses only
        OnDemand,  ///< left for later: each record is marked pending (readPendingPassword)
    };
    /// The list stored under the user-defaults key, passwords filled in from the
    /// credential store unless `read` skips them (then nothing of the list changes,
    /// a password of old defaults included); nullopt when no array is stored.
    std::optional<QList<DestinationInfoPtr>>
    destinationInfoListForKey(const QString &key, PasswordRead read = PasswordRead::FromStore) const;
    /// The password of a record of the list under the key that was read OnDemand,
    /// read now from the credential store (once: the record is no longer pending
    /// afterwards, whatever the answer). Call it before the record's server,
    /// printer or name change: they name its item. false when the store could not
    /// answer; the record then has no password, and its item is never taken as
    /// cleared.
    bool readPendingPassword(const QString &key, DestinationInfo &info) const;
    /// Stores the list's dictionary forms under the key and flushes the defaults.
    /// Passwords go to the credential store; an emptied password (or a dropped
    /// destination) loses its item, once the defaults are on disk; a record whose
    /// password is still pending keeps its item as it is. Null entries are
    /// skipped. false when the defaults could not be written (no item is removed).
    bool saveDestinationInfoList(const QList<DestinationInfoPtr> &list, const QString &key);

    // --- current destination -----------------------------------------------------
    DestinationInfoPtr getDestinationInfo() const;
    /// Keeps the record itself (not a copy); null is ignored.
    void setDestinationInfo(const DestinationInfoPtr &info);

    // --- constants ---------------------------------------------------------------
    /// Whether the first preferred localization is Japanese; decided once per process.
    bool isJapanesePreferred() const;
    /// Encoding of everything exchanged with the print server and of favorite texts.
    virtual platform::TextEncoding stringEncodingForServer() const;
    /// The device type that favorite files carry.
    virtual qint32 destinationIotType() const;
    /// Path of the bundle image "Classic" (empty when missing); views make the icon.
    QString clasicIcon() const;
    /// The system's default C-string encoding (the locale's codeset).
    virtual platform::TextEncoding defaultCStringEncoding() const;

    // --- popups (AppPreferencePopups.cpp) ------------------------------------------
    /// Rebuilds the destination popup with the run's own destination only (it becomes
    /// the current destination). false: the caller applies the popup's selection;
    /// true: building failed.
    /// The launcher's build fills it with the selected product's saved list instead
    /// (buildProductDestinationPopup).
    bool buildDestinationInfoListPupup(PopupState &popup, const DestinationInfoPtr &infoInScript);
    /// One item per destination of the selected product's list, titled popupName.
    /// Without a script destination the remembered title is selected again (true),
    /// else the first item (false); nothing was selected: nothing is (false). A
    /// script destination not in the list is added and selected (false).
    bool buildProductDestinationPopup(PopupState &popup, const DestinationInfoPtr &infoInScript);
    /// "none" (represented object "") and the readable profiles of the profile
    /// folder (represented object: the path). Selects the item titled `selectTitle`
    /// (none when no item has it), or the first item for a null title. Creates the
    /// profile and spot-colour folders when they are missing.
    void buildProfilePopup(PopupState &popup, const QString &selectTitle = QString()) const;
    /// "DefaultFavorite" (represented object "") and the favorites of the favorite
    /// folder (represented object: the path); the first item selected.
    void buildFavoritePopup(PopupState &popup) const;

    // --- favorites and profiles (AppPreferenceProfiles.cpp) ------------------------
    /// Writes the options (server tag form) and comment as folder/name.pfj in the
    /// first favorite folder (created when missing), replacing a file of that name,
    /// and answers its path; null for a null name. Throws platform::Exception
    /// (localized "Error" / "msgFailToSaveFavorite") when the file could not be
    /// written, for the caller's sheet to show.
    QString saveFavoriteOnFavoriteDirectory(const QString &name, const QString &comment,
                                            const QVariantMap &content) const;
    /// The key=value lines of a profile (.cps) file, read in the server encoding or,
    /// failing that, in code page 850. nullopt for an empty path or an unreadable
    /// file (logged); throws platform::Exception "File not found" when nothing is at
    /// the path.
    std::optional<QVariantMap> profileDictionaryWithContentsOfFile(const QString &path) const;
    /// The text of a profile file's bytes: the server encoding, else code page 850.
    std::optional<QString> _profileTextWithData(const QByteArray &data) const;
    /// The entries of a profile text: each line without its line end, "key=value";
    /// lines without a key and "=" give nothing; a later key wins.
    static QVariantMap _profileDictionaryWithText(const QString &text);

    // --- droplet hand-off (AppPreferenceDroplet.cpp) -------------------------------
    /// User-defaults keys (main application's domain) naming the hand-off files.
    static inline const QString kAppletPathKey = QStringLiteral("Applet path");
    static inline const QString kAppletScriptKey = QStringLiteral("Applet script");
    static inline const QString kAppletPathFileName = QStringLiteral("path.txt");
    static inline const QString kAppletScriptFileName = QStringLiteral("Script.txt");
    /// Leaves the droplet's target path and script for the droplet maker Lobforge
    /// (two files in a private folder, named by the two keys) and launches it.
    /// Silent when the bundle has no droplet maker; throws platform::Exception
    /// (localized "Error" / "msgFailToSaveApplet") when the hand-off fails.
    /// `makerEnded`, when given, runs on this thread once the maker has ended or
    /// could not be started: with true only when the maker says it wrote the droplet.
    using MakerEnded = std::function<void(bool written)>;
    void makeDroplet(const QString &dropletPath, const QString &script, MakerEnded makerEnded = {}) const;
    /// The script as Mac Japanese bytes with every single-byte 0x5C made 0x80, when
    /// the default C-string encoding is Mac Japanese; nullopt otherwise or when the
    /// text has no Mac Japanese form.
    std::optional<QByteArray> _scriptStringToWritableData(const QString &script) const;
    /// The hand-off with the droplet maker at `makerPath`. When nothing is there any
    /// more, the script (as Script.txt holds it) is written to the droplet path as a
    /// 'TEXT' file of the script editor and opened instead.
    void _makeDropletWithMaker(const QString &makerPath, const QString &dropletPath, const QString &script,
                               MakerEnded makerEnded = {}) const;
    /// Script.txt's bytes: the Mac Japanese form, else the default C-string encoding;
    /// nullopt when the text has no form in it.
    std::optional<QByteArray> _scriptBytes(const QString &script) const;

private:
    /// Reads the record's password from the credential store now (it is pending
    /// no more) and notes whether the store answered.
    bool readPassword(const QString &key, DestinationInfo &info) const;

    struct Private;
    std::unique_ptr<Private> d;
};
