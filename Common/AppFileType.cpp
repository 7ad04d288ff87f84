/*
 * Recognises file types by running signature tests on leading bytes, with the types, their numbers
 * and their order taken from description plists. Loading fills a table; detection walks it in
 * order, turns each entry's name into a test function and returns the number of the first one that
 * accepts. The table, its folder and a one-entry cache of the last description share one mutex.
 * Readers copy the table out and work on the copy, so no lock is held during tests or file reads.
 * Before a successful load the table is empty and detection answers 0.
 */
#include "Common/AppFileType.h"

#include "platform/Bundle.h"
#include "platform/Plist.h"
#include "platform/SystemLog.h"
#include "platform/Values.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString kPlistPrefix = QStringLiteral("FileType_");
const QString kPlistSuffix = QStringLiteral(".plist");
const QString kInfoKey = QStringLiteral("FileTypeInfo");
const QString kTypeKey = QStringLiteral("FileType");
const QString kNameKey = QStringLiteral("FileTypeString");
const QString kEnableKey = QStringLiteral("enable");
const QString kUnknownKey = QStringLiteral("Unknown");

constexpr qsizetype kMagicLength = 4;
// A bare "%PDF-1.4" has 8 bytes and falls one short of this minimum; a bare "%!PS-Adobe-3.0" has
// 14 and falls one short of the next.
constexpr qsizetype kMinimumPDFLength = 9;
constexpr qsizetype kMinimumPSLength = 15;
// The last field IsXWD reads ends at byte 39 (offset 36 plus 4 bytes), so this length also keeps
// its unchecked 32-bit reads inside the buffer.
constexpr qsizetype kMinimumXWDLength = 101;
constexpr quint32 kXWDFileVersion = 7;
constexpr quint32 kXWDMinimumHeaderSize = 100;
constexpr qsizetype kXWDVersionOffset = 4;
constexpr qsizetype kXWDByteOrderOffset = 28;
constexpr qsizetype kXWDBitmapBitOrderOffset = 36;

// Null and empty differ here: a null array is logged and reported, while an empty one goes on to
// the length checks of the tests, which turn it down silently.
bool isNil(const QByteArray &data, const char *line)
{
    if (!data.isNull())
        return false;
    platform::log::write(QString::fromLatin1(line));
    return true;
}

bool startsWith(const QByteArray &data, std::initializer_list<unsigned char> magic)
{
    if (data.size() < static_cast<qsizetype>(magic.size()))
        return false;
    qsizetype i = 0;
    for (const unsigned char byte : magic) {
        // Without the cast a byte 0xFF reads as -1 where char is signed and would never equal the
        // 255 in the magic.
        if (static_cast<unsigned char>(data[i++]) != byte)
            return false;
    }
    return true;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads digits "." digits at *position; moves past them. false when absent.
bool readVersionNumber(const QByteArray &data, qsizetype *position)
{
    // Works on a local index, so *position is unchanged on failure. With "1.4" at position 5, the
    // digit, the dot and the digit take it to 8.
    qsizetype i = *position;
    const qsizetype majorStart = i;
    while (i < data.size() && isDigit(data[i]))
        ++i;
    // The bounds test must come before data[i], because the digits may run up to the end of the
    // buffer.
    if (i == majorStart || i >= data.size() || data[i] != '.')
        return false;
    ++i;
    const qsizetype minorStart = i;
    while (i < data.size() && isDigit(data[i]))
        ++i;
    if (i == minorStart)
        return false;
    *position = i;
    return true;
}

// "%!PS-Adobe-" and its version; the position after them, or -1.
qsizetype postScriptHeaderEnd(const QByteArray &data)
{
    static const QByteArray header("%!PS-Adobe-");
    if (data.size() < kMinimumPSLength || !data.startsWith(header))
        return -1;
    // In "%!PS-Adobe-3.0 EPSF-3.0" the version starts at 11 and the answer is 14, the index of the
    // blank.
    qsizetype position = header.size();
    return readVersionNumber(data, &position) ? position : -1;
}

// Does no bounds check: the caller must make sure that offset + 4 bytes are there. Going through
// unsigned char and quint32 before the shift keeps bytes of 0x80 and above from being
// sign-extended or shifted into an int's sign bit.
quint32 bigEndian32(const QByteArray &data, qsizetype offset)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data.constData() + offset);
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// The same four bytes weighted the other way round: 07 00 00 00 gives 7 here and 0x07000000 in
// bigEndian32.
quint32 littleEndian32(const QByteArray &data, qsizetype offset)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data.constData() + offset);
    return (quint32(p[3]) << 24) | (quint32(p[2]) << 16) | (quint32(p[1]) << 8) | quint32(p[0]);
}

bool isIdentifier(const QString &name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z0-9_]+$"));
    return identifier.match(name).hasMatch();
}

// A description usable by detection and naming: a number and a name.
bool isValidInfo(const QVariant &info)
{
    if (info.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariantMap map = info.toMap();
    // The type checks are strict: a FileTypeString stored as a number is refused, not converted to
    // text.
    return platform::isInteger(map.value(kTypeKey)) && map.value(kNameKey).typeId() == QMetaType::QString
           && !map.value(kNameKey).toString().isEmpty();
}

} // namespace

AppFileType &AppFileType::sharedInstance()
{
    static AppFileType *instance = new AppFileType; // lives as long as the process
    return *instance;
}

void AppFileType::loadFileTypePlugIns()
{
    loadFileTypePlugIns(platform::Bundle::main().resourcePath());
}

void AppFileType::loadFileTypePlugIns(const QString &resourceFolder)
{
    const QDir folder(resourceFolder);
    // An empty name needs its own test because QDir takes it as the working folder, which would
    // pass as existing. Returning here leaves an earlier table untouched.
    if (resourceFolder.isEmpty() || !folder.exists() || !QFileInfo(resourceFolder).isReadable()) {
        const QString reason = folder.exists() && !resourceFolder.isEmpty() ? QStringLiteral("Permission denied")
                                                                            : QStringLiteral("No such folder");
        platform::log::write(QStringLiteral("### ## Fail to list \"%1\" (%2)").arg(resourceFolder, reason));
        return;
    }
    // Name order, so that which test runs first does not depend on the file system.
    const QStringList names = folder.entryList(QDir::Files | QDir::Readable, QDir::Name);
    // The new table is built aside and put in place under the lock at the end, so that readers get
    // either the old list or the new one, not a half-filled one.
    QVariantList table;
    for (const QString &name : names) {
        if (!name.startsWith(kPlistPrefix) || !name.endsWith(kPlistSuffix))
            continue;
        const auto plist = platform::plist::readDictionary(folder.filePath(name));
        const QString resourceName = name.chopped(kPlistSuffix.size());
        if (!plist) {
            platform::log::write(QStringLiteral("### ## fail to build dictionary from \"%1\".").arg(resourceName));
            continue;
        }
        const QVariant info = plist->value(kInfoKey);
        if (!isValidInfo(info)) {
            // One broken description must not hide the types after it.
            platform::log::write(QStringLiteral("### ## invalid FileTypeInfo in \"%1\".").arg(resourceName));
            continue;
        }
        table.append(info);
    }
    std::lock_guard lock(m_mutex);
    m_resourceFolder = resourceFolder;
    m_fileTypeInfoArray = table;
    // The cached description came from the old folder. A last type of 0 marks the cache as empty,
    // which works because isEnable answers type 0 before it looks at the cache.
    m_dictionaryByFileType.clear();
    m_lastFileType = 0;
}

int AppFileType::fileTypeFromPath(const QString &path) const
{
    const QFileInfo info(path);
    // Empty files are turned away together with folders and unreadable files, so the log line
    // further down is left for files that looked readable but gave no bytes.
    if (path.isEmpty() || !info.isFile() || !info.isReadable() || info.size() == 0)
        return 0;
    QFile file(path);
    QByteArray data;
    if (file.open(QIODevice::ReadOnly))
        data = file.read(std::min<qint64>(info.size(), kSignatureLength));
    file.close();
    if (data.isEmpty()) {
        platform::log::write(QStringLiteral("### # \"%1\" fail to read data.").arg(path));
        return 0;
    }
    return fileTypeFromData(data);
}

int AppFileType::fileTypeFromData(const QByteArray &data) const
{
    const QVariantList table = fileTypeInfoArray();
    for (const QVariant &entry : table) {
        if (!isValidInfo(entry))
            continue;
        const QVariantMap info = entry.toMap();
        const QString name = info.value(kNameKey).toString();
        // A malformed name is logged; a well-formed one without a test is passed over silently
        // below, though stringFromFileType still finds it.
        if (!isIdentifier(name)) {
            platform::log::write(QStringLiteral("### ## <%1> fail to convert to selector.").arg(name));
            continue;
        }
        // The first accepting test wins, so if two types could claim the same bytes, the order of
        // their plist names decides.
        const SignatureTest test = signatureTest(name);
        if (test && test(data))
            return info.value(kTypeKey).toInt();
    }
    return 0;
}

QString AppFileType::stringFromFileType(int fileType) const
{
    const QVariantList table = fileTypeInfoArray();
    for (const QVariant &entry : table) {
        if (!isValidInfo(entry))
            continue;
        const QVariantMap info = entry.toMap();
        // If two descriptions share a number, the first one loaded gives the name, as it does in
        // dictionaryWithFileType.
        if (info.value(kTypeKey).toInt() == fileType)
            return info.value(kNameKey).toString();
    }
    return platform::Bundle::main().localizedString(kUnknownKey);
}

std::optional<QVariantMap> AppFileType::dictionaryWithFileType(int fileType) const
{
    QString folder;
    QVariantList table;
    {
        // Folder and table are copied under one lock, so that the name found belongs to the folder
        // it is then read from, even if a reload comes in between.
        std::lock_guard lock(m_mutex);
        folder = m_resourceFolder;
        table = m_fileTypeInfoArray;
    }
    QString name;
    for (const QVariant &entry : table) {
        const QVariantMap info = entry.toMap();
        if (isValidInfo(entry) && info.value(kTypeKey).toInt() == fileType) {
            name = info.value(kNameKey).toString();
            break;
        }
    }
    // The file name is rebuilt from FileTypeString, not remembered from loading: type "PNG" is
    // read back from FileType_PNG.plist. A plist's file name and its FileTypeString must therefore
    // agree.
    const QString resourceName = kPlistPrefix + name;
    std::optional<QVariantMap> plist;
    if (!name.isEmpty() && !folder.isEmpty())
        plist = platform::plist::readDictionary(QDir(folder).filePath(resourceName + kPlistSuffix));
    if (!plist)
        platform::log::write(QStringLiteral("### ## fail to build dictionary from \"%1\".").arg(resourceName));
    return plist;
}

bool AppFileType::isEnable(const QString &option, int fileType)
{
    if (fileType == 0)
        return true;
    QVariantMap description;
    {
        std::unique_lock lock(m_mutex);
        if (fileType == m_lastFileType) {
            description = m_dictionaryByFileType;
        } else {
            // dictionaryWithFileType takes the same non-recursive mutex, so it has to be released
            // first or this thread would deadlock. Two threads may both read a plist meanwhile;
            // each goes on with its own description.
            lock.unlock();
            description = dictionaryWithFileType(fileType).value_or(QVariantMap());
            lock.lock();
            // A failed read is cached too, as an empty map: it is not tried again until another
            // type or a reload replaces it, and until then the options of that type count as
            // enabled.
            m_dictionaryByFileType = description;
            m_lastFileType = fileType;
        }
    }
    if (!description.contains(option))
        return true;
    // Only an absent option defaults to true. One that is present but has no "enable" value, or is
    // not a dictionary, answers false.
    return description.value(option).toMap().value(kEnableKey).toBool();
}

QVariantList AppFileType::fileTypeInfoArray() const
{
    std::lock_guard lock(m_mutex);
    return m_fileTypeInfoArray;
}

AppFileType::SignatureTest AppFileType::signatureTest(const QString &name)
{
    // The lookup is case-sensitive, so a FileTypeString must be spelled as here: "jpeg" finds no
    // test.
    static const QHash<QString, SignatureTest> tests{
        {QStringLiteral("JPEG"), &AppFileType::IsJPEG}, {QStringLiteral("SunRaster"), &AppFileType::IsSunRaster},
        {QStringLiteral("TIFF"), &AppFileType::IsTIFF}, {QStringLiteral("BMP"), &AppFileType::IsBMP},
        {QStringLiteral("PNG"), &AppFileType::IsPNG},   {QStringLiteral("PDF"), &AppFileType::IsPDF},
        {QStringLiteral("PS"), &AppFileType::IsPS},     {QStringLiteral("EPS"), &AppFileType::IsEPS},
        {QStringLiteral("XWD"), &AppFileType::IsXWD},
    };
    return tests.value(name, nullptr);
}

bool AppFileType::IsJPEG(const QByteArray &data)
{
    // The length test is strict: a buffer with just the four magic bytes is refused, at least a
    // fifth must follow.
    if (isNil(data, "### # IsJPEG data is nil") || data.size() <= kMagicLength)
        return false;
    return startsWith(data, {0xFF, 0xD8, 0xFF, 0xE0}) || startsWith(data, {0xFF, 0xD8, 0xFF, 0xE1})
           || startsWith(data, {0xFF, 0xD9, 0xFF, 0xE0});
}

bool AppFileType::IsSunRaster(const QByteArray &data)
{
    if (isNil(data, "### # IsSunRaster data is nil") || data.size() <= kMagicLength)
        return false;
    return startsWith(data, {0x59, 0xA6, 0x6A, 0x95});
}

bool AppFileType::IsTIFF(const QByteArray &data)
{
    if (isNil(data, "### # IsTiff data is nil") || data.size() <= kMagicLength)
        return false;
    // Both forms hold the number 42 as 16 bits, big-endian after "MM" and little-endian after
    // "II".
    return startsWith(data, {'M', 'M', 0x00, 0x2A}) || startsWith(data, {'I', 'I', 0x2A, 0x00});
}

bool AppFileType::IsBMP(const QByteArray &data)
{
    if (isNil(data, "### # IsBMP data is nil"))
        return false;
    // startsWith checks the length itself, so two bytes are enough here.
    return startsWith(data, {'B', 'M'});
}

bool AppFileType::IsPNG(const QByteArray &data)
{
    if (isNil(data, "### # IsPNG data is nil"))
        return false;
    return startsWith(data, {0x89, 0x50, 0x4E, 0x47});
}

bool AppFileType::IsPDF(const QByteArray &data)
{
    static const QByteArray header("%PDF-");
    if (isNil(data, "### # IsPDF data is nil") || data.size() < kMinimumPDFLength || !data.startsWith(header))
        return false;
    qsizetype position = header.size();
    // Any version passes that has digits on both sides of its dot.
    return readVersionNumber(data, &position);
}

bool AppFileType::IsPS(const QByteArray &data)
{
    if (isNil(data, "### # IsPS data is nil"))
        return false;
    // An EPS file may open with the same "%!PS-Adobe-" header, so IsEPS has to be asked as well.
    // That keeps the two types apart in whatever order their plists load.
    return postScriptHeaderEnd(data) >= 0 && !IsEPS(data);
}

bool AppFileType::IsEPS(const QByteArray &data)
{
    static const QByteArray epsf("EPSF-");
    if (isNil(data, "### # IsEPS data is nil"))
        return false;
    // The header of a binary EPS file with a preview.
    if (startsWith(data, {197, 208, 211, 198}))
        return true;
    qsizetype position = postScriptHeaderEnd(data);
    if (position < 0)
        return false;
    ++position; // exactly one separating character, a blank in practice
    // In "%!PS-Adobe-3.0 EPSF-3.0" the position is now 15, "EPSF-" takes it to 20 and the second
    // version to 23. mid() past the end gives an empty array, so a header that stops after its
    // version simply compares unequal.
    if (data.mid(position, epsf.size()) != epsf)
        return false;
    position += epsf.size();
    return readVersionNumber(data, &position);
}

bool AppFileType::IsXWD(const QByteArray &data)
{
    if (isNil(data, "### # IsXWD data is nil") || data.size() < kMinimumXWDLength)
        return false;
    // The version is tried in both byte orders, the other fields are read as big-endian only. A 0
    // reads the same either way, but a 1 must be stored big-endian to pass the test below.
    const bool versionMatches = bigEndian32(data, kXWDVersionOffset) == kXWDFileVersion
                                || littleEndian32(data, kXWDVersionOffset) == kXWDFileVersion;
    // The byte order and the bitmap bit order agree and are 0 (LSB) or 1 (MSB).
    const quint32 byteOrder = bigEndian32(data, kXWDByteOrderOffset);
    const quint32 bitOrder = bigEndian32(data, kXWDBitmapBitOrderOffset);
    return versionMatches && byteOrder == bitOrder && byteOrder <= 1 && bigEndian32(data, 0) > kXWDMinimumHeaderSize;
}
