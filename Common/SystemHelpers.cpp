/*
 * Answers questions about the bundle, the system release, file metadata and running processes,
 * using the platform layer and Linux calls. Release tests turn a version into a number and compare
 * it with a constant: one group uses the Gestalt value, the other looks the AppKit version up in a
 * table of upper bounds. File metadata goes through one reader and one writer of extended
 * attributes. Creator codes tie into processes: the count turns the wanted 32-bit code into text
 * and compares it with the signature in the bundle around each readable executable. No function
 * keeps state between calls.
 */
#include "Common/SystemHelpers.h"

#include "platform/Bundle.h"
#include "platform/Plist.h"
#include "platform/SystemLog.h"
#include "platform/SystemVersion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

const QString kPlistType = QStringLiteral("plist");

// Gestalt values of the releases the tests below compare against.
constexpr unsigned kLastBeforeSnowLeopard = 0x105F;

// Release numbers derived from AppKit versions.
constexpr int kRelease10_2 = 1019;
// The isOSVer_After tests use a strict comparison, and each limit lies just below the number of
// the release in its name, so that release itself passes: 10.3 maps to 1030, which is above 1029.
constexpr int kRelease10_3 = 1029;
constexpr int kRelease10_4 = 1039;
constexpr int kRelease10_9 = 10089;
constexpr int kRelease10_10 = 10099;

struct AppKitStep
{
    // Inclusive bound on the whole part of the AppKit version. The lookup takes the first row that
    // fits, so the rows must stay in ascending order.
    double upToVersion;
    int release;
};
// AppKit version ranges of the releases; from 10.6 on the numbers have five digits.
constexpr AppKitStep kAppKitSteps[] = {
    {577, 1000}, {620, 1010},   {663, 1020},   {743, 1030},   {824, 1040},
    {949, 1050}, {1038, 10060}, {1138, 10070}, {1187, 10080}, {1265, 10090},
};
// The answer for every AppKit version above the table's last bound, 1265, however much newer it
// is.
constexpr int kLatestRelease = 10100;

// Extended attributes that carry the classic file metadata.
constexpr const char *kInvisibleAttribute = "user.lobpress.invisible";
constexpr const char *kTypeAttribute = "user.lobpress.type";
constexpr const char *kCreatorAttribute = "user.lobpress.creator";
constexpr int kFourCharCodeLength = 4;

const QString kUnknownSignature = QStringLiteral("????");
const QString kApplicationPackageType = QStringLiteral("APPL");
const QString kSignatureKey = QStringLiteral("CFBundleSignature");
const QString kPackageTypeKey = QStringLiteral("CFBundlePackageType");

// Missing attribute, missing file and empty value all come back as an empty array. A value longer
// than the 64-byte buffer makes getxattr fail, so it reads as missing too; the values written here
// are four bytes at most.
QByteArray readAttribute(const QString &path, const char *name)
{
    const QByteArray native = QFile::encodeName(path);
    char buffer[64];
    const ssize_t size = ::getxattr(native.constData(), name, buffer, sizeof buffer);
    if (size <= 0)
        return {};
    return QByteArray(buffer, int(size));
}

bool writeAttribute(const QString &path, const char *name, const QByteArray &value)
{
    const QByteArray native = QFile::encodeName(path);
    // Flags of 0 let the call create the attribute or replace an existing one.
    return ::setxattr(native.constData(), name, value.constData(), size_t(value.size()), 0) == 0;
}

// "'TEXT'" -> "TEXT"; empty when it is not a quoted four-character code.
QByteArray unquotedCode(const QString &quoted)
{
    const QByteArray bytes = quoted.toLatin1();
    if (bytes.size() == kFourCharCodeLength + 2 && bytes.startsWith('\'') && bytes.endsWith('\''))
        return bytes.mid(1, kFourCharCodeLength);
    return {};
}

// The creator code of the bundle that holds an executable (…/X.app/Contents/MacOS/exe),
// empty when it is no application bundle.
QString applicationSignatureOfExecutable(const QString &executable)
{
    const QString macos = QFileInfo(executable).absolutePath();
    if (!macos.endsWith(QStringLiteral("/Contents/MacOS")))
        return {};
    // Two steps up from the executable: /a/X.app/Contents/MacOS/exe gives /a/X.app/Contents/MacOS,
    // then /a/X.app/Contents, where Info.plist is read.
    const QString info = QFileInfo(macos).absolutePath() + QStringLiteral("/Info.plist");
    const auto dictionary = platform::plist::readDictionary(info);
    if (!dictionary || dictionary->value(kPackageTypeKey).toString() != kApplicationPackageType)
        return {};
    return dictionary->value(kSignatureKey).toString();
}

} // namespace

// --- dictionaries ------------------------------------------------------------------

std::optional<QVariantMap> DictionaryNamed(const QString &name, const platform::Bundle *bundle)
{
    if (name.isEmpty() || !bundle || !bundle->isValid())
        return std::nullopt;
    const QString path = bundle->pathForResource(name, kPlistType);
    if (path.isEmpty())
        return std::nullopt;
    return platform::plist::readDictionary(path);
}

std::optional<QVariantMap> DictionaryNamed(const QString &name, const platform::Bundle &bundle)
{
    return DictionaryNamed(name, &bundle);
}

// An invalid or null value does nothing at all: an entry already stored under the key stays, it is
// not removed.
void SetIfObjectForKey(QVariantMap &dictionary, const QVariant &object, const QString &key)
{
    if (object.isValid() && !object.isNull())
        dictionary.insert(key, object);
}

// --- system version ------------------------------------------------------------------

unsigned osVersionFromGestaltManager()
{
    const std::optional<platform::SystemVersion> version = platform::readSystemVersion();
    if (!version) {
        platform::log::write(QStringLiteral("### Gestalt failed"));
        // 0 compares below every release, so after a failed read the droplet test answers false
        // and the AppleTalk test true.
        return 0;
    }
    return version->gestaltValue();
}

bool isDropletApplicationBundle()
{
    // For example 10.6.8 reads as 0x1068, above 0x105F, while any 10.5 value up to 0x105F stays
    // below the cut.
    return osVersionFromGestaltManager() > kLastBeforeSnowLeopard;
}

bool isSystemSupportedAppleTalk()
{
    return osVersionFromGestaltManager() <= kLastBeforeSnowLeopard;
}

int osVersionFromAppKitVersion(double appKitVersion)
{
    // Minor builds carry a fraction. Without the floor 1138.5 would miss the bound 1138 and count
    // as 10080; floored, it gives 10070.
    const double version = std::floor(appKitVersion);
    for (const AppKitStep &step : kAppKitSteps) {
        if (version <= step.upToVersion)
            return step.release;
    }
    return kLatestRelease;
}

int osVersionFromAppKitVersion()
{
    return osVersionFromAppKitVersion(platform::systemVersion().appKitVersion());
}

bool isOSVer_After10_2()
{
    return osVersionFromAppKitVersion() > kRelease10_2;
}
bool isOSVer_After10_3()
{
    return osVersionFromAppKitVersion() > kRelease10_3;
}
bool isOSVer_After10_4()
{
    return osVersionFromAppKitVersion() > kRelease10_4;
}
bool isOSVer_After10_9()
{
    return osVersionFromAppKitVersion() > kRelease10_9;
}
bool isOSVer_After10_10()
{
    return osVersionFromAppKitVersion() > kRelease10_10;
}

// --- files ---------------------------------------------------------------------------

bool isFileInVisible(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info
    {};
    // lstat does not follow a link, so a link whose target is gone still counts as something that
    // exists.
    if (path.isEmpty() || ::lstat(native.constData(), &info) != 0)
        return false;
    if (QFileInfo(path).fileName().startsWith(u'.'))
        return true;
    return readAttribute(path, kInvisibleAttribute) == "1";
}

bool setFileInVisible(const QString &path, bool invisible)
{
    if (invisible)
        return writeAttribute(path, kInvisibleAttribute, "1");
    const QByteArray native = QFile::encodeName(path);
    // ENODATA means there was no attribute to remove, so the file is already in the wanted state
    // and the call succeeds. A name with a leading dot stays invisible all the same.
    return ::removexattr(native.constData(), kInvisibleAttribute) == 0 || errno == ENODATA;
}

void changeFileTypeAndCreator(const QString &path, const QString &type, const QString &creator)
{
    const QByteArray typeCode = unquotedCode(type);
    const QByteArray creatorCode = unquotedCode(creator);
    // Both codes are checked before the first write, so one malformed code leaves type and creator
    // both untouched.
    if (typeCode.isEmpty() || creatorCode.isEmpty())
        return;
    writeAttribute(path, kTypeAttribute, typeCode);
    writeAttribute(path, kCreatorAttribute, creatorCode);
}

QString fileTypeCode(const QString &path)
{
    return QString::fromLatin1(readAttribute(path, kTypeAttribute));
}

QString fileCreatorCode(const QString &path)
{
    return QString::fromLatin1(readAttribute(path, kCreatorAttribute));
}

quint32 fourCharCodeFromString(const QString &code)
{
    const QByteArray bytes = code.toLatin1();
    // toLatin1 substitutes characters it cannot hold, so the text is converted back and compared;
    // otherwise such a text would yield the code of some other text.
    if (code.size() != kFourCharCodeLength || QString::fromLatin1(bytes) != code)
        return 0;
    quint32 value = 0;
    // The first character ends up in the highest byte. The cast to quint8 matters where char is
    // signed: a byte above 0x7F would otherwise set all the higher bits.
    for (char c : bytes)
        value = (value << 8) | quint8(c);
    return value;
}

QString stringFromFourCharCode(quint32 code)
{
    QByteArray bytes(kFourCharCodeLength, '\0');
    // Filled from the last character backwards, since the lowest byte is the last character. A
    // code of 0 gives four NUL characters, not an empty string.
    for (int i = kFourCharCodeLength - 1; i >= 0; --i, code >>= 8)
        bytes[i] = char(code & 0xFF);
    return QString::fromLatin1(bytes);
}

// --- processes -------------------------------------------------------------------------

int signatureOfThisApplication(quint32 *code)
{
    const platform::Bundle &bundle = platform::Bundle::main();
    QString signature = kUnknownSignature;
    int result = kNoErr;
    if (!bundle.isValid()) {
        result = kProcessNotFoundErr;
    } else {
        const QString stored = bundle.objectForInfoDictionaryKey(kSignatureKey).toString();
        // A signature that is absent or not exactly four Latin-1 characters converts to 0, and the
        // unknown signature stays in place. The result is still kNoErr in that case.
        if (fourCharCodeFromString(stored) != 0)
            signature = stored;
    }
    // Written on the error path as well, so a caller that passes a pointer always gets a value. A
    // null pointer asks for the result code only.
    if (code)
        *code = fourCharCodeFromString(signature);
    return result;
}

int countProcess(quint32 code, int *count)
{
    QDir proc(QStringLiteral("/proc"));
    // This early return leaves *count untouched, so callers must look at the result before using
    // it.
    if (!proc.exists())
        return kProcessNotFoundErr;
    const QString wanted = stringFromFourCharCode(code);
    int found = 0;
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        // Only directories with a numeric name stand for processes; /proc also holds others, such
        // as /proc/sys.
        bool isPid = false;
        entry.toInt(&isPid);
        if (!isPid)
            continue;
        // Other users' processes cannot be read; they do not count.
        const QString executable = QFileInfo(proc.filePath(entry) + QStringLiteral("/exe")).symLinkTarget();
        // An executable outside an application bundle yields an empty signature, which never
        // equals the four characters of the wanted code.
        if (!executable.isEmpty() && applicationSignatureOfExecutable(executable) == wanted)
            ++found;
    }
    if (count)
        *count = found;
    return kNoErr;
}
