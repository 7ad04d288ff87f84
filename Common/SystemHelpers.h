#pragma once
// Small helpers over the platform: plist resources, the system version tests and
// the file metadata of the classic file system, mapped onto Linux:
//   - "invisible" = a name beginning with "." or the extended attribute
//     user.lobpress.invisible set to "1";
//   - HFS type and creator codes = the extended attributes user.lobpress.type and
//     user.lobpress.creator (four characters each);
//   - the running application's creator code = CFBundleSignature of the main
//     bundle's Info.plist.

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace platform {
class Bundle;
}

// --- dictionaries ---------------------------------------------------------------

/// The dictionary in the bundle's resource `name` of type plist; nullopt when the
/// name, the bundle or the resource is missing or is not a dictionary.
std::optional<QVariantMap> DictionaryNamed(const QString &name, const platform::Bundle *bundle);
std::optional<QVariantMap> DictionaryNamed(const QString &name, const platform::Bundle &bundle);

/// Stores the value only when it is valid (not null).
void SetIfObjectForKey(QVariantMap &dictionary, const QVariant &object, const QString &key);

// --- system version -------------------------------------------------------------

/// The Gestalt-style system version value (0x1068 for 10.6.8); 0 after logging
/// "### Gestalt failed" when it cannot be read.
unsigned osVersionFromGestaltManager();
/// Droplets are application bundles (10.6 on).
bool isDropletApplicationBundle();
/// AppleTalk was offered (before 10.6).
bool isSystemSupportedAppleTalk();
/// The release number of an AppKit version: 1000, 1010 ... 1050, then 10060 ... 10100.
int osVersionFromAppKitVersion(double appKitVersion);
/// The release number of the running system's AppKit version.
int osVersionFromAppKitVersion();
bool isOSVer_After10_2();
bool isOSVer_After10_3();
bool isOSVer_After10_4();
bool isOSVer_After10_9();
bool isOSVer_After10_10();

// --- files and processes ---------------------------------------------------------

/// Whether something exists at the path and is marked invisible (see above).
bool isFileInVisible(const QString &path);
/// Marks a file invisible or visible through the extended attribute; false on failure.
bool setFileInVisible(const QString &path, bool invisible);

/// Sets type and creator given as quoted four-character codes ("'TEXT'"); the file's
/// other attributes stay. Malformed codes and failures are ignored.
void changeFileTypeAndCreator(const QString &path, const QString &type, const QString &creator);
/// The file's type / creator code ("" when none is set).
QString fileTypeCode(const QString &path);
QString fileCreatorCode(const QString &path);

/// The four-character code as its 32-bit value ('TEXT' -> 0x54455854); 0 when malformed.
quint32 fourCharCodeFromString(const QString &code);
QString stringFromFourCharCode(quint32 code);

/// Error codes of the process helpers.
constexpr int kNoErr = 0;
constexpr int kProcessNotFoundErr = -600;

/// The running application's creator code in *code ('????' when it cannot be read);
/// answers kNoErr or an error code.
int signatureOfThisApplication(quint32 *code);
/// Counts the running processes of this user whose bundle has the creator code;
/// answers kNoErr when the process list was read to its end.
int countProcess(quint32 code, int *count);
