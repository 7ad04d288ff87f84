// Canonical <-> server tag form, driven by the convert table, and the two fixed
// normalisations between the internal and the canonical form.

#include "Lobpress/options/PrintOptionConverter.h"

#include "Common/AppPreference.h"
#include "Lobpress/options/ConvertTableEntry_p.h"
#include "Lobpress/options/DecimalText.h"
#include "Lobpress/options/PrintOptionConverter_p.h"
#include "platform/Bundle.h"
#include "platform/LoginName.h"
#include "platform/Plist.h"
#include "platform/SystemLog.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace optionconv {

// Tells whether an option holds something worth converting. A missing key, a null value and an
// empty text count as no value, while false and 0 count as one, so a switched-off option is still
// converted.
bool hasValue(const QVariantMap &dict, const QString &key)
{
    const auto it = dict.constFind(key);
    if (it == dict.constEnd() || !it->isValid() || it->isNull())
        return false;
    if (it->typeId() == QMetaType::QString)
        return !it->toString().isEmpty();
    return true;
}

// Spells a bool the PPD way, "True" or "False"; QVariant's own toString would give "true" and
// "false", which do not match case-sensitive PPD keywords.
QString text(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return value.toString();
}

// A value that cannot become an integer, an invalid one included, ends as 0, so callers that must
// tell 0 from nothing check for null first, as _addNumber does.
long long integerValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString: return decimaltext::toInteger(value.toString());
    case QMetaType::Bool: return value.toBool() ? 1 : 0;
    case QMetaType::Double:
    case QMetaType::Float: return decimaltext::integerOfDouble(value.toDouble());
    default: return value.canConvert<qlonglong>() ? value.toLongLong() : 0;
    }
}

// A text is true when it equals "True" in any letter case, so "1" and "Yes" are false, although
// QVariant::toBool takes both as true. A number is true when it is not 0.
bool boolValueIfString(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        return value.toString().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    if (!value.isValid() || value.isNull())
        return false;
    return value.toBool();
}

QString decimal(long long value)
{
    return QString::number(value);
}

// Decides whether a value must stay out of the log. The name test also covers password keywords
// that jobPasswordKeywords does not list; it is case-sensitive.
bool isSecretKey(const QString &key)
{
    return PrintOptionConverter::jobPasswordKeywords().contains(key) || key.contains(QLatin1String("Password"));
}

} // namespace optionconv

using namespace optionconv;

namespace {

constexpr const char *kMiscellaneousName = "miscellaneous";
constexpr const char *kDefaultConvertTableName = "ConvertTable";

// Identifies one state of a file. The path takes part in the comparison, so another file with the
// same time and size still counts as a change. A size of -1 means that stat failed; an empty file
// has size 0 and counts as present.
struct FileStamp
{
    QString path;
    long long mtimeNs = -1;
    long long size = -1;
    bool operator==(const FileStamp &) const = default;
};

FileStamp stampOf(const QString &path)
{
    FileStamp s;
    s.path = path;
    struct stat st
    {};
    if (!path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0) {
        s.mtimeNs = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
        s.size = st.st_size;
    }
    return s;
}

// One parsed table with what the tag direction needs to find entries fast.
struct ParsedTable
{
    QVariantMap table;
    QHash<QString, ConvertEntry> entries;      // by main keyword
    QHash<QString, QString> mainKeywordForTag; // first main keyword in table order
    QSet<QString> secretTags;                  // tags of password options: never logged with values
};

} // namespace

struct PrintOptionConverter::Private
{
    // Guards the fields below. It is not recursive: tablePathLocked expects the caller to hold it,
    // while table() takes it itself and must not be called with it held.
    std::mutex lock;
    QString overridePath;
    FileStamp miscStamp;
    QString tableName = QString::fromLatin1(kDefaultConvertTableName);
    FileStamp tableStamp;
    std::shared_ptr<const ParsedTable> parsed = std::make_shared<ParsedTable>();

    QString bundlePath; // the main bundle the paths below were found in
    QString miscPath;
    QString tablePath;

    // Resource look-ups walk the bundle's folders, which costs more than a whole
    // conversion; the paths are found once and only stat'ed per job. A path that is
    // missing is looked up again next time.
    QString tablePathLocked()
    {
        if (!overridePath.isEmpty())
            return overridePath;
        platform::Bundle &bundle = platform::Bundle::main();
        if (bundle.bundlePath() != bundlePath) {
            bundlePath = bundle.bundlePath();
            miscPath.clear();
            tablePath.clear();
            miscStamp = FileStamp();
        }
        if (miscPath.isEmpty())
            miscPath = bundle.pathForResource(QString::fromLatin1(kMiscellaneousName), QStringLiteral("plist"));
        const FileStamp stamp = stampOf(miscPath);
        // The table name is asked for again when miscellaneous.plist changed. While that file is
        // missing the size stays at -1, so the name is fetched on every call that gets here, and a
        // file that turns up later is noticed.
        if (!(stamp == miscStamp) || miscStamp.size < 0) {
            miscStamp = stamp;
            const QString name = AppPreference::sharedInstance().convertTableFileNameWithAppName();
            const QString fresh = name.isEmpty() ? QString::fromLatin1(kDefaultConvertTableName) : name;
            if (fresh != tableName)
                tablePath.clear();
            tableName = fresh;
            if (stamp.size < 0)
                miscPath.clear();
        }
        if (tablePath.isEmpty())
            tablePath = bundle.pathForResource(tableName, QStringLiteral("plist"));
        return tablePath;
    }

    std::shared_ptr<const ParsedTable> table()
    {
        // The file is parsed under the lock, so threads that arrive together wait for one parse.
        // The result is a const snapshot behind a shared pointer: a conversion goes on reading its
        // table after the lock is released, even if a newer one replaces it.
        std::lock_guard<std::mutex> guard(lock);
        const FileStamp stamp = stampOf(tablePathLocked());
        if (stamp.size < 0)
            tablePath.clear(); // gone or never there: look again next time
        if (stamp == tableStamp)
            return parsed;
        auto fresh = std::make_shared<ParsedTable>();
        if (stamp.size >= 0) {
            // A file that cannot be read leaves the table empty. Its stamp is stored all the same,
            // so it is not tried again until the file changes.
            if (auto dict = platform::plist::readDictionary(stamp.path))
                fresh->table = std::move(*dict);
        }
        for (auto it = fresh->table.constBegin(); it != fresh->table.constEnd(); ++it) {
            ConvertEntry entry = ConvertEntry::compile(it->toMap());
            const QString tag = entry.tagKey;
            fresh->entries.insert(it.key(), std::move(entry));
            // Several main keywords may share a tag. QVariantMap iterates in key order, so the
            // first keyword in sort order wins: with "Alpha" and "Beta" on the same tag, the tag
            // leads back to "Alpha".
            if (!tag.isEmpty() && !fresh->mainKeywordForTag.contains(tag))
                fresh->mainKeywordForTag.insert(tag, it.key());
            // Runs for every entry, not just the one that won the tag above, so a tag shared with
            // a password option is treated as secret whichever keyword comes first.
            if (!tag.isEmpty() && isSecretKey(it.key()))
                fresh->secretTags.insert(tag);
        }
        // The stamp was taken before the file was read. If the file changes in between, the stored
        // stamp is the older one and the next call reads again.
        tableStamp = stamp;
        parsed = fresh;
        return parsed;
    }
};

PrintOptionConverter::PrintOptionConverter() : d(std::make_unique<Private>()) {}
PrintOptionConverter::~PrintOptionConverter() = default;

PrintOptionConverter &PrintOptionConverter::sharedInstance()
{
    static PrintOptionConverter *instance = new PrintOptionConverter; // lives for the process
    return *instance;
}

QVariantMap PrintOptionConverter::convertTable() const
{
    return d->table()->table;
}

QString PrintOptionConverter::convertTablePath() const
{
    std::lock_guard<std::mutex> guard(d->lock);
    return d->tablePathLocked();
}

void PrintOptionConverter::setConvertTablePath(const QString &path)
{
    std::lock_guard<std::mutex> guard(d->lock);
    d->overridePath = path;
    // With the stamps reset, a table file that exists is parsed again at the next use, even if it
    // has not changed.
    d->tableStamp = FileStamp();
    d->miscStamp = FileStamp();
}

QVariant PrintOptionConverter::_addNumber(const QVariant &a, const QVariant &b) const
{
    if (!a.isValid() || a.isNull() || !b.isValid() || b.isNull())
        return {};
    const std::optional<long long> sum = decimaltext::checkedSum(
        integerValue(a), integerValue(b), QStringLiteral("sum of \"%1\" and \"%2\"").arg(text(a), text(b)));
    return sum ? QVariant(qlonglong(*sum)) : QVariant();
}

QString PrintOptionConverter::_inputMgrTagKey(const QVariantMap &entry) const
{
    return entry.value(QStringLiteral("tagKey")).toString();
}

QString PrintOptionConverter::_findMainKeyword(const QVariantMap &table, const QString &tagName) const
{
    if (table.isEmpty() || tagName.isEmpty())
        return {};
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        if (it->toMap().value(QStringLiteral("tagKey")).toString() == tagName)
            return it.key();
    }
    return {};
}

QVariant PrintOptionConverter::_suffixNumber(const QString &text) const
{
    return suffixNumberOf(text);
}

namespace {

void logNoTagValue(const QString &tagKey)
{
    platform::log::write(QStringLiteral("### ## \"\" can't convert to tagValue for \"") + tagKey + u'"');
}

void logNoOptionKeyword(const QString &tagKey, const QVariant &value, bool secret)
{
    platform::log::write(QStringLiteral("### ## \"") + (secret ? QString() : text(value))
                         + QStringLiteral("\" can't convert to optionKeyword for \"") + tagKey + u'"');
}

QVariant tagValueLogged(const ConvertEntry &entry, const QVariant &value, bool secret)
{
    QVariant result;
    // Turning the exception into a null result means that one bad value loses its own option while
    // the rest of the dictionary is still converted. The early return avoids a second log line.
    try {
        result = entry.tagValue(value);
    } catch (const std::exception &e) {
        platform::log::write(QStringLiteral("### ## exception caught in _inputMgrTagValue:%1 optionKeywod:%2 %3 %4")
                                 .arg(entry.tagKey, secret ? QString() : text(value), QStringLiteral("std::exception"),
                                      QString::fromUtf8(e.what())));
        return {};
    }
    if (!result.isValid())
        logNoTagValue(entry.tagKey);
    return result;
}

QVariant optionKeywordLogged(const ConvertEntry &entry, const QVariant &tagValue, bool secret)
{
    const QVariant result = entry.optionKeyword(tagValue);
    if (!result.isValid())
        logNoOptionKeyword(entry.tagKey, tagValue, secret);
    return result;
}

} // namespace

QVariant PrintOptionConverter::_inputMgrTagValue(const QVariantMap &entry, const QVariant &value) const
{
    if (entry.isEmpty())
        return {};
    const ConvertEntry compiled = ConvertEntry::compile(entry);
    // A table entry does not carry its main keyword, so secrecy is judged by the tag, against the
    // loaded table rather than the entry passed in.
    return tagValueLogged(compiled, value, d->table()->secretTags.contains(compiled.tagKey));
}

QVariant PrintOptionConverter::_optionKeyword(const QVariantMap &entry, const QVariant &tagValue) const
{
    if (entry.isEmpty() || !tagValue.isValid() || tagValue.isNull())
        return {};
    const ConvertEntry compiled = ConvertEntry::compile(entry);
    return optionKeywordLogged(compiled, tagValue, d->table()->secretTags.contains(compiled.tagKey));
}

QVariant PrintOptionConverter::inputMgrTagValue(const QString &mainKeyword, const QVariant &value) const
{
    const auto parsed = d->table();
    const auto it = parsed->entries.constFind(mainKeyword);
    if (it == parsed->entries.constEnd())
        return {};
    return tagValueLogged(*it, value, parsed->secretTags.contains(it->tagKey));
}

bool PrintOptionConverter::mediaTypeWeightValueExist(const QVariantMap &dict)
{
    return !dict.contains(QStringLiteral("MediaTypeWeightValue"));
}

void PrintOptionConverter::_extraProcessToInputMgrFormat(const QVariantMap &, const QVariantMap &, QVariantMap &) {}

namespace {

const QString kUserIdTypeKey = QStringLiteral("AuthJobUserIdType");
const QString kUserIdKey = QStringLiteral("AuthJobUserId");
const QString kUserIdTypeLogin = QStringLiteral("Login");
const QString kUserIdTypeInput = QStringLiteral("Input");

// The user-ID kind only decides the user ID on the way to the server, which gets
// the ID alone. On the way back the kind must come back too: the control would
// otherwise fall back to "Login", and the next print from saved settings or a
// droplet would send the login name in place of the ID the user typed. "Login"
// sends the login name, so an ID equal to it is the login's and any other was typed.
void restoreUserIdType(QVariantMap &dict)
{
    if (dict.contains(kUserIdTypeKey) || !dict.contains(kUserIdKey))
        return;
    dict.insert(kUserIdTypeKey,
                text(dict.value(kUserIdKey)) == platform::loginName() ? kUserIdTypeLogin : kUserIdTypeInput);
}

} // namespace

// Corrects what the table loop produced, so it must run after that loop: restoreUserIdType reads
// the user ID from the canonical map, and the values set here replace the table's.
void PrintOptionConverter::_extraProcessToPpdKeywordFormat(const QVariantMap &tags, const QVariantMap &,
                                                           QVariantMap &canonical)
{
    // The position in this list is the CL_RGBMD value, so the order must not change: 0 stands for
    // "None" and 4 for "sRGBAutoAdjust".
    static const QStringList kRgbCorrections = {QStringLiteral("None"),
                                                QStringLiteral("sRGB"),
                                                QStringLiteral("RGB"),
                                                QStringLiteral("AdobeRGB"),
                                                QStringLiteral("sRGBAutoAdjust"),
                                                QStringLiteral("sRGBAutoPerson"),
                                                QStringLiteral("sRGBAutoScene"),
                                                QStringLiteral("sRGBAutoOnSitePhoto")};
    constexpr long long kDefaultResolution = 600;
    if (tags.contains(QStringLiteral("CL_RGBMD"))) {
        const long long mode = integerValue(tags.value(QStringLiteral("CL_RGBMD")));
        // A mode outside 0 to 7 leaves the table's OVRGBColorCorrect as it is, but the two
        // automatic keys below are removed in either case, as the single keyword covers their
        // choices too.
        if (mode >= 0 && mode < kRgbCorrections.size())
            canonical.insert(QStringLiteral("OVRGBColorCorrect"), kRgbCorrections.at(int(mode)));
        canonical.remove(QStringLiteral("OVSRGBAuto"));
        canonical.remove(QStringLiteral("OVSRGBAutoType"));
    }
    restoreUserIdType(canonical);
    if (tags.contains(QStringLiteral("SP_SAVEFT"))) {
        const QString type = text(tags.value(QStringLiteral("SP_SAVEFT")));
        long long dpi = tags.contains(QStringLiteral("SP_TFDPI")) ? integerValue(tags.value(QStringLiteral("SP_TFDPI")))
                                                                  : 0;
        if (dpi < 1)
            dpi = kDefaultResolution;
        // Type and resolution merge into one keyword: SP_SAVEFT 1 with SP_TFDPI 300 gives
        // "TIFF300dpi", and 2 without a resolution gives "PDF600dpi". Type 0 ignores the
        // resolution, and an unknown type leaves the table's value alone.
        if (type == QLatin1String("0"))
            canonical.insert(QStringLiteral("OVSaveFile"), QStringLiteral("None"));
        else if (type == QLatin1String("1"))
            canonical.insert(QStringLiteral("OVSaveFile"),
                             QStringLiteral("TIFF") + decimal(dpi) + QStringLiteral("dpi"));
        else if (type == QLatin1String("2"))
            canonical.insert(QStringLiteral("OVSaveFile"),
                             QStringLiteral("PDF") + decimal(dpi) + QStringLiteral("dpi"));
    }
}

QVariantMap PrintOptionConverter::toInputMgrFormat(const QVariantMap &canonical) const
{
    QVariantMap result;
    // One snapshot serves the whole dictionary, so a table file replaced midway cannot mix old and
    // new entries in a result.
    const auto parsed = d->table();
    if (canonical.isEmpty() || parsed->table.isEmpty())
        return result;
    for (auto it = canonical.constBegin(); it != canonical.constEnd(); ++it) {
        const auto entry = parsed->entries.constFind(it.key());
        if (entry == parsed->entries.constEnd())
            continue;
        const QVariant value = tagValueLogged(*entry, it.value(), parsed->secretTags.contains(entry->tagKey));
        if (!entry->tagKey.isEmpty() && value.isValid())
            result.insert(entry->tagKey, value);
    }
    _extraProcessToInputMgrFormat(canonical, parsed->table, result);
    return result;
}

QVariantMap PrintOptionConverter::toPpdKeywordFormat(const QVariantMap &tags) const
{
    QVariantMap result;
    const auto parsed = d->table();
    if (tags.isEmpty() || parsed->table.isEmpty())
        return result;
    for (auto it = tags.constBegin(); it != tags.constEnd(); ++it) {
        const QString mainKeyword = parsed->mainKeywordForTag.value(it.key());
        if (mainKeyword.isEmpty())
            continue;
        // No end check is needed: table() adds a keyword to entries before it maps a tag to it, so
        // the look-up always succeeds.
        const ConvertEntry &entry = *parsed->entries.constFind(mainKeyword);
        const QVariant value = optionKeywordLogged(entry, it.value(), parsed->secretTags.contains(entry.tagKey));
        if (value.isValid())
            result.insert(mainKeyword, value);
    }
    _extraProcessToPpdKeywordFormat(tags, parsed->table, result);
    return result;
}

// --- key utilities -------------------------------------------------------------

void PrintOptionConverter::joinKeyword(QVariantMap &dict, const QString &joinedMainKeyword)
{
    // Merges the parts into one joined option, all or nothing: with Punch "Left" and PunchHoles
    // "2", "Punch_PunchHoles" becomes "Left_2" and both parts go. If any part is missing or empty,
    // the loop returns before the dictionary is touched.
    const QStringList parts = joinedMainKeyword.split(u'_');
    QStringList values;
    for (const QString &part : parts) {
        if (!hasValue(dict, part))
            return;
        values << text(dict.value(part));
    }
    // Removal comes before the insert because a keyword without an underscore is its own single
    // part; the other way round, its value would be lost.
    for (const QString &part : parts)
        dict.remove(part);
    dict.insert(joinedMainKeyword, values.join(u'_'));
}

void PrintOptionConverter::splitKeyword(QVariantMap &dict, const QString &joinedMainKeyword)
{
    if (!hasValue(dict, joinedMainKeyword))
        return;
    const QStringList parts = joinedMainKeyword.split(u'_');
    const QStringList values = text(dict.value(joinedMainKeyword)).split(u'_');
    // The pieces must match the key one to one. A lone "None" under "Punch_PunchHoles" gives one
    // value for two parts, so the joined key stays as it is.
    if (values.size() != parts.size())
        return;
    dict.remove(joinedMainKeyword);
    for (int i = 0; i < parts.size(); ++i)
        dict.insert(parts.at(i), values.at(i));
}

void PrintOptionConverter::swapKeywordValue(QVariantMap &dict, const QString &key1, const QString &key2)
{
    if (!dict.contains(key1) || !dict.contains(key2))
        return;
    const QVariant first = dict.value(key1);
    dict.insert(key1, dict.value(key2));
    dict.insert(key2, first);
}

// --- the two normalisations ------------------------------------------------------

namespace {

// Sizes that convertToCanonicalPpdKeyword converts under convertCustomFlg; the way back converts
// them without such a choice, so it expects a dictionary that was made with the flag on.
const QStringList &customSizeKeys()
{
    static const QStringList keys = {
        QStringLiteral("ChgPrintPaperSizeLength"),     QStringLiteral("ChgPrintPaperSizeWidth"),
        QStringLiteral("ImpositionFormPositionWidth"), QStringLiteral("ImpositionFormPositionLength"),
        QStringLiteral("FormPositionWidth"),           QStringLiteral("FormPositionLength")};
    return keys;
}

// Converted whatever convertCustomFlg says. A new size option belongs in just one of these lists:
// in two, it would be scaled twice.
const QStringList &alwaysSizeKeys()
{
    static const QStringList keys = {
        QStringLiteral("CreasePosition1"),           QStringLiteral("CreasePosition2"),
        QStringLiteral("CreasePosition3"),           QStringLiteral("CreasePosition4"),
        QStringLiteral("CreasePosition5"),           QStringLiteral("TopAndTailTrimFinishSize"),
        QStringLiteral("TopAndTailTrimRearCutSize"), QStringLiteral("TopAndTailTrimFrontCutSize"),
        QStringLiteral("TrimmerFinishedSize"),       QStringLiteral("TrimmerCutSize")};
    return keys;
}

const QStringList &printPositionKeys()
{
    static const QStringList keys = {
        QStringLiteral("PrintPositionFrontWidth"), QStringLiteral("PrintPositionFrontLength"),
        QStringLiteral("PrintPositionBackWidth"), QStringLiteral("PrintPositionBackLength")};
    return keys;
}

const QStringList &magnificationKeys()
{
    static const QStringList keys = {
        QStringLiteral("PrintPositionFrontWidthMag"), QStringLiteral("PrintPositionFrontLengthMag"),
        QStringLiteral("PrintPositionBackWidthMag"), QStringLiteral("PrintPositionBackLengthMag")};
    return keys;
}

const QString kLineWidthKey = QStringLiteral("MinimumLineWidthValue");

// Rewrites the listed values in place; missing and empty ones are skipped, so no key is added. A
// value carries no mark of its unit, so running a direction twice scales twice: 25.4 mm becomes
// 14400, which a second pass would take as 14400 mm.
void convertEach(QVariantMap &dict, const QStringList &keys, QString (*convert)(const QString &))
{
    for (const QString &key : keys) {
        if (hasValue(dict, key))
            dict.insert(key, convert(text(dict.value(key))));
    }
}

// Derives the stock type from the tray: "TrayStock" gives "Name", and any other tray gives
// "Property", replacing a stock type already there. The tray entry itself stays. Without a tray
// value the stock type is left untouched.
void convertStockTypes(QVariantMap &dict)
{
    static const QList<QPair<QString, QString>> kPairs = {
        {QStringLiteral("OVInputSlot"), QStringLiteral("StockType")},
        {QStringLiteral("BlankPapersFrontTray"), QStringLiteral("BlankPapersFrontStockType")},
        {QStringLiteral("BlankPapersBackTray"), QStringLiteral("BlankPapersBackStockType")},
        {QStringLiteral("SeparatorsTray"), QStringLiteral("SeparatorsStockType")},
        {QStringLiteral("Imposition1stTray"), QStringLiteral("Imposition1stStockType")},
        {QStringLiteral("CoverPageTray"), QStringLiteral("CoverPageStockType")}};
    for (const auto &[tray, stockType] : kPairs) {
        if (hasValue(dict, tray))
            dict.insert(stockType, text(dict.value(tray)) == QLatin1String("TrayStock") ? QStringLiteral("Name")
                                                                                        : QStringLiteral("Property"));
    }
}

// Folds the kind into the ID. For "Login" the login name replaces whatever ID was stored; for any
// other kind the ID stays. The kind is then dropped, and restoreUserIdType works it out again on
// the way back.
void convertUserIdentity(QVariantMap &dict)
{
    if (!dict.contains(kUserIdTypeKey))
        return;
    if (text(dict.value(kUserIdTypeKey)) == kUserIdTypeLogin)
        dict.insert(kUserIdKey, platform::loginName());
    dict.remove(kUserIdTypeKey);
}

} // namespace

OptionConversionResult PrintOptionConverter::convertToCanonicalPpdKeyword(QVariantMap &dict, bool convertCustomFlg)
{
    OptionConversionResult result;
    convertToCanonicalOutlineEmphasisLevel(dict);
    convertToCanonicalGraphicsTreatmentEx(dict);
    convertToCanonicalPrinterMode(dict);
    saveScaleToFitValue(dict);
    convertStockTypes(dict);
    convertToCanonicalPunch(dict);
    // A password failure does not stop the run: the later steps still change the dictionary, so
    // the caller has to look at the result. With the flag off, this step is skipped and the result
    // stays ok.
    if (convertCustomFlg)
        result = convertJobPasswords(dict, true);
    convertUserIdentity(dict);
    if (convertCustomFlg)
        convertEach(dict, customSizeKeys(), &convertMmToCep);
    convertEach(dict, alwaysSizeKeys(), &convertMmToCep);
    if (convertCustomFlg) {
        convertEach(dict, printPositionKeys(), &convertMmToCep);
        convertEach(dict, magnificationKeys(), &convertMagToVKTL);
    }
    convertEach(dict, {kLineWidthKey}, &convertLineWidthToCanonical);
    convertToCanonicalImpositionKeyword(dict);
    // The crease swap comes last here and first on the way back, so both directions convert the
    // crease sizes while the keys are in their internal arrangement.
    swapCreaseKeyword(dict);
    return result;
}

// Not a step-by-step inverse: convertStockTypes and convertToCanonicalPrinterMode have no
// counterpart here. There is no flag either, so passwords, custom sizes, print positions and
// magnifications are converted on each call.
OptionConversionResult PrintOptionConverter::convertToInternalPpdKeyword(QVariantMap &dict)
{
    swapCreaseKeyword(dict);
    convertToInternalPunch(dict);
    OptionConversionResult result = convertJobPasswords(dict, false);
    restoreUserIdType(dict); // saved settings carry the user ID without its kind
    convertEach(dict, customSizeKeys(), &convertCepToMm);
    convertEach(dict, alwaysSizeKeys(), &convertCepToMm);
    convertEach(dict, printPositionKeys(), &convertCepToMm);
    convertEach(dict, magnificationKeys(), &convertVKTLToMag);
    convertEach(dict, {kLineWidthKey}, &convertLineWidthToInternal);
    convertToInternalImpositionKeyword(dict);
    setupScaleToFitValue(dict);
    convertToInternalOutlineEmphasisLevel(dict);
    convertToInternalGraphicsTreatmentEx(dict);
    return result;
}
