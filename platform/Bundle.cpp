/*
 * Finds resources, Info.plist values and localized texts in an application bundle's folder. A
 * resource lookup tries the plain folder, then the preferred language's .lproj folder, both
 * through folder listings shared by all bundles; a text lookup chooses the language, then a parsed
 * strings table. Each Bundle caches its own results under its mutex, which is not recursive, so a
 * method must release it before calling another that locks. The main bundle is created on first
 * use and can be replaced while old references stay valid.
 */
#include "platform/Bundle.h"

#include "platform/FileContentCache.h"
#include "platform/FileIdentity.h"
#include "platform/Plist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QStringDecoder>
#include <sys/stat.h>

#include <vector>

namespace platform {

namespace {

constexpr auto kDefaultTable = "Localizable";
constexpr QLatin1StringView kLocalizationSuffix(".lproj");
// More strings tables than the bundles of any program hold; past it the parses start over.
constexpr qsizetype kMaxCachedTables = 64;

// Guards the three variables below, which main() and setMainBundlePath() change together.
QMutex g_mainMutex;
std::unique_ptr<Bundle> g_main;
// Earlier main bundles stay alive: callers may still hold a reference.
std::vector<std::unique_ptr<Bundle>> g_retired;
QString g_mainOverride;

// /proc/self/exe is .../X.app/Contents/MacOS/<exe>: three levels up is the bundle.
QString bundlePathOfRunningProgram()
{
    // The variable is taken as it stands, without the check of the folder layout below.
    if (const QByteArray env = qgetenv("LOBPRESS_MAIN_BUNDLE"); !env.isEmpty())
        return QString::fromLocal8Bit(env);
    const QFileInfo exe(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
    QDir dir = exe.absoluteDir(); // MacOS
    // The order matters, as each cdUp() moves dir for the next test: /opt/X.app/Contents/MacOS/x
    // goes from MacOS to Contents to /opt/X.app. A program outside such a layout gets an empty
    // path, hence an invalid bundle.
    if (dir.dirName() != QLatin1String("MacOS") || !dir.cdUp() || dir.dirName() != QLatin1String("Contents")
        || !dir.cdUp())
        return QString();
    return dir.absolutePath();
}

} // namespace

// The state of one Bundle. The path is set in the constructor and read without a lock; the mutable
// members are caches that const methods fill under the mutex. Info, tables and localizations stay
// as first read for the bundle's life; only the language is chosen again.
struct Bundle::Private
{
    QString path;
    mutable QMutex mutex;
    mutable std::optional<QVariantMap> info;
    mutable QHash<QString, QVariantMap> tables; // "<lproj>/<table>" -> entries
    // The *.lproj folder names of Resources/, listed once: every localized text asks
    // for the language, and a listing per text made building a pane slow.
    mutable std::optional<QStringList> localizations;
    // The language last chosen, and the choice's inputs (LOBPRESS_LANGUAGE and the
    // locale): a change of either chooses again.
    mutable QByteArray languageVariable;
    mutable QLocale languageLocale;
    mutable std::optional<QString> language;

    QStringList availableLocalizations(const QString &resources) const;
    /// The entries of `folder` (symbolic links followed; broken ones left out), empty
    /// when it is not a folder.
    QSet<QString> namesIn(const QString &folder) const;
    /// `folder`/`file` when it exists.
    QString existing(const QString &folder, const QString &file) const;
};

namespace {

// The names in the folders resources were looked up in, listed once per folder and
// again when the folder's stat identity changes (or was unsettled when listed):
// every icon and description lookup asked the file system, and every host makes
// bundles of its own for the same folders.
struct Listing
{
    FileIdentity identity;
    // When false, the names serve only the call that listed them, and the next lookup lists the
    // folder again.
    bool settled = false;
    QSet<QString> names;
};
// More folders than the bundles of any program look resources up in; past it the
// listings start over.
constexpr qsizetype kMaxListedFolders = 256;
QMutex g_listingsMutex;
QHash<QString, Listing> g_listings;

} // namespace

QSet<QString> Bundle::Private::namesIn(const QString &folder) const
{
    // Time and identity are taken before the folder is read. Taken afterwards, they could mark as
    // current a listing that misses a name added while it was being read.
    const timespec lookedAt = FileIdentity::now();
    const std::optional<FileIdentity> identity = FileIdentity::of(folder);
    if (!identity || !S_ISDIR(identity->mode))
        return {};
    {
        // The lock covers only the map, not the disk access below. Two threads may list the same
        // folder at once; the later insert wins, and if it carries the older identity the next
        // lookup just lists again.
        QMutexLocker lock(&g_listingsMutex);
        const auto known = g_listings.constFind(folder);
        if (known != g_listings.constEnd() && known->settled && known->identity == *identity)
            return known->names;
    }
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QSet<QString> names(entries.cbegin(), entries.cend());
    QMutexLocker lock(&g_listingsMutex);
    // A known folder is refreshed in place without clearing. With 256 folders held, a 257th
    // empties the map and is then its only entry.
    if (g_listings.size() >= kMaxListedFolders && !g_listings.contains(folder))
        g_listings.clear();
    g_listings.insert(folder, Listing{*identity, identity->settledBefore(lookedAt), names});
    return names;
}

QString Bundle::Private::existing(const QString &folder, const QString &file) const
{
    // A name with folders of its own is looked up in its last folder.
    const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
    // For folder "R" and file "icons/a.png", where is "R/icons" and leaf is "a.png". A name ending
    // in a slash has an empty leaf and is not found.
    const QString where = slash < 0 ? folder : folder + QLatin1Char('/') + file.left(slash);
    const QString leaf = slash < 0 ? file : file.mid(slash + 1);
    if (leaf.isEmpty() || !namesIn(where).contains(leaf))
        return QString();
    return where + QLatin1Char('/') + leaf;
}

Bundle::Bundle(const QString &bundlePath) : d(std::make_unique<Private>())
{
    // QDir takes an empty path as the working folder, so an empty one is kept empty to mark the
    // bundle invalid. A relative path is fixed now, and a later change of the working folder does
    // not move it.
    d->path = bundlePath.isEmpty() ? QString() : QDir(bundlePath).absolutePath();
}

Bundle::~Bundle() = default;

// A path given to setMainBundlePath() comes first, then LOBPRESS_MAIN_BUNDLE, then the place of
// the running program. The choice is made once, at the first call after start or after a
// replacement.
Bundle &Bundle::main()
{
    QMutexLocker lock(&g_mainMutex);
    if (!g_main)
        g_main = std::make_unique<Bundle>(g_mainOverride.isEmpty() ? bundlePathOfRunningProgram() : g_mainOverride);
    return *g_main;
}

void Bundle::setMainBundlePath(const QString &bundlePath)
{
    QMutexLocker lock(&g_mainMutex);
    // An empty path returns to finding the bundle from the environment or the running program.
    g_mainOverride = bundlePath;
    // The move leaves g_main null, which makes the next main() build the new bundle. Retired
    // bundles are kept until the program ends, so each replacement costs some memory.
    if (g_main)
        g_retired.push_back(std::move(g_main));
}

bool Bundle::isValid() const
{
    // Looks at the disk on each call. The path is tested first because contentsPath() of an empty
    // path is "/Contents", a real place outside the bundle.
    return !d->path.isEmpty() && QFileInfo(contentsPath()).isDir();
}

QString Bundle::bundlePath() const
{
    return d->path;
}
QString Bundle::contentsPath() const
{
    return d->path + QStringLiteral("/Contents");
}
QString Bundle::resourcePath() const
{
    return contentsPath() + QStringLiteral("/Resources");
}
QString Bundle::builtInPlugInsPath() const
{
    return contentsPath() + QStringLiteral("/PlugIns");
}

// Built from Info.plist alone: empty without a CFBundleExecutable entry, and not checked for
// existence.
QString Bundle::executablePath() const
{
    const QString exe = objectForInfoDictionaryKey(QStringLiteral("CFBundleExecutable")).toString();
    if (exe.isEmpty())
        return QString();
    return contentsPath() + QStringLiteral("/MacOS/") + exe;
}

QVariantMap Bundle::infoDictionary() const
{
    QMutexLocker lock(&d->mutex);
    // Every host makes bundles of its own for the same folders: parsed once per content.
    if (!d->info)
        d->info = plist::readDictionaryCached(contentsPath() + QStringLiteral("/Info.plist")).value_or(QVariantMap());
    return *d->info;
}

QVariant Bundle::objectForInfoDictionaryKey(const QString &key) const
{
    return infoDictionary().value(key);
}

QString Bundle::bundleIdentifier() const
{
    return objectForInfoDictionaryKey(QStringLiteral("CFBundleIdentifier")).toString();
}

// Returns full folder names such as "en.lproj". An empty list is cached too; the optional tells
// "not listed yet" from "none found".
QStringList Bundle::Private::availableLocalizations(const QString &resources) const
{
    QMutexLocker lock(&mutex);
    if (!localizations) {
        QStringList names;
        // Matched without regard to case, as a QDir name filter would match.
        for (const QString &name : QDir(resources).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            if (name.endsWith(kLocalizationSuffix, Qt::CaseInsensitive))
                names << name;
        localizations = names;
    }
    return *localizations;
}

// Picks the first wanted name that has a folder: the variable, the locale's name, code and English
// language name, the development region, then English. For locale de_DE with English.lproj and
// de.lproj, "de_DE" fails and "de" is chosen; for fr_FR without a region, "English" is.
QString Bundle::preferredLocalization() const
{
    const QByteArray env = qgetenv("LOBPRESS_LANGUAGE");
    const QLocale locale;
    {
        // Released before the calls below, since availableLocalizations() and infoDictionary()
        // lock the same mutex and would deadlock. Threads may choose at the same time.
        QMutexLocker lock(&d->mutex);
        if (d->language && d->languageVariable == env && d->languageLocale == locale)
            return *d->language;
    }
    const QStringList available = d->availableLocalizations(resourcePath());
    QStringList wanted;
    if (!env.isEmpty())
        wanted << QString::fromLocal8Bit(env);
    wanted << locale.name() << QLocale::languageToCode(locale.language())
           << QLocale::languageToString(locale.language());
    wanted << objectForInfoDictionaryKey(QStringLiteral("CFBundleDevelopmentRegion")).toString() << QStringLiteral("en")
           << QStringLiteral("English");
    // The fallback when no wanted name matches is the first folder by name, without its suffix; it
    // is empty when the bundle has no localizations.
    QString chosen = available.isEmpty() ? QString() : available.first().chopped(kLocalizationSuffix.size());
    for (const QString &w : wanted) {
        if (!w.isEmpty() && available.contains(w + kLocalizationSuffix)) {
            chosen = w;
            break;
        }
    }
    // Choice and inputs are stored under one lock, so a reader cannot pair a language with the
    // inputs of another choice.
    QMutexLocker lock(&d->mutex);
    d->languageVariable = env;
    d->languageLocale = locale;
    d->language = chosen;
    return chosen;
}

// An unlocalized file wins over a localized one: "path" and "txt" give Resources/path.txt, else
// Resources/de.lproj/path.txt when "de" is preferred. Other languages are not tried. With a
// subdirectory the .lproj folder is sought inside it, though the language is still chosen from the
// top Resources folder.
QString Bundle::pathForResource(const QString &name, const QString &type, const QString &subdirectory) const
{
    // An invalid bundle has no Resources folder: its listing is empty.
    if (name.isEmpty() || d->path.isEmpty())
        return QString();
    QString base = resourcePath();
    if (!subdirectory.isEmpty())
        base += QLatin1Char('/') + subdirectory;
    const QString fileName = type.isEmpty() ? name : name + QLatin1Char('.') + type;
    if (QString direct = d->existing(base, fileName); !direct.isEmpty())
        return direct;
    const QString lang = preferredLocalization();
    if (!lang.isEmpty())
        return d->existing(base + QLatin1Char('/') + lang + kLocalizationSuffix, fileName);
    return QString();
}

// Reads the folder afresh on each call, past the shared listings, and leaves out .lproj folders'
// contents. Folders with the suffix count as resources too; the result is ordered by name.
QStringList Bundle::pathsForResourcesOfType(const QString &type, const QString &subdirectory) const
{
    QString base = resourcePath();
    if (!subdirectory.isEmpty())
        base += QLatin1Char('/') + subdirectory;
    QDir dir(base);
    QStringList out;
    const QStringList names = dir.entryList({QStringLiteral("*.") + type},
                                            QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &n : names)
        out << dir.absoluteFilePath(n);
    return out;
}

// A key missing from the table gives the passed value, or the key itself when that is empty, so a
// text without a translation still shows something.
QString Bundle::localizedString(const QString &key, const QString &value, const QString &table) const
{
    if (key.isEmpty())
        return value;
    const QString tableName = table.isEmpty() ? QString::fromLatin1(kDefaultTable) : table;
    const QString lang = preferredLocalization();
    // The language is part of the key, so a change of language finds another table and the old one
    // stays usable.
    const QString cacheKey = lang + QLatin1Char('/') + tableName;
    QVariantMap entries;
    {
        QMutexLocker lock(&d->mutex);
        auto it = d->tables.find(cacheKey);
        if (it == d->tables.end()) {
            // Every host that loads a pane makes a bundle of its own: the tables'
            // parses are shared by all bundles.
            static FileContentCache<QVariantMap> parsedTables(kMaxCachedTables);
            const QString file = resourcePath() + QLatin1Char('/') + lang + QStringLiteral(".lproj/") + tableName
                                 + QStringLiteral(".strings");
            QVariantMap parsed;
            if (!lang.isEmpty())
                parsed = parsedTables.value(file, parseStringsTable).value_or(QVariantMap());
            it = d->tables.insert(cacheKey, parsed);
        }
        // The copy shares its data with the cached map and lets the search run without the lock; a
        // reference into the hash could dangle once another thread inserts a table.
        entries = *it;
    }
    const auto found = entries.constFind(key);
    if (found != entries.constEnd())
        return found->toString();
    return value.isEmpty() ? key : value;
}

QString Bundle::pathForImageResource(const QString &name) const
{
    // The order is the preference. Each extension goes through the full lookup, so a localized png
    // comes before an unlocalized svg. The last attempt, with no type, serves names that already
    // carry their extension.
    for (const char *ext : {"png", "svg", "tiff", "tif", "jpg", "icns"}) {
        const QString p = pathForResource(name, QString::fromLatin1(ext));
        if (!p.isEmpty())
            return p;
    }
    return pathForResource(name, QString());
}

namespace {

// Reads entries of the form key = value; with a cursor that only moves forward. The first syntax
// error ends the parse, and the entries completed before it are kept.
class StringsParser
{
public:
    explicit StringsParser(QString text) : m_text(std::move(text)) {}

    QVariantMap run()
    {
        QVariantMap out;
        for (;;) {
            skipSpaceAndComments();
            if (atEnd())
                break;
            const auto key = token();
            if (!key)
                break;
            skipSpaceAndComments();
            // A key without a value stands for itself: "OK"; maps OK to OK.
            QString value = *key;
            if (peek() == QLatin1Char('=')) {
                ++m_pos;
                skipSpaceAndComments();
                const auto v = token();
                if (!v)
                    break;
                value = *v;
                skipSpaceAndComments();
            }
            // Tested before the insert, so an entry without its semicolon is dropped along with
            // everything after it. Of a repeated key the last value stays.
            if (peek() != QLatin1Char(';'))
                break;
            ++m_pos;
            out.insert(*key, value);
        }
        return out;
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    // The null character returned at the end equals none of the marks, which lets run() and
    // token() compare without a bounds check.
    QChar peek() const { return atEnd() ? QChar() : m_text.at(m_pos); }

    void skipSpaceAndComments()
    {
        while (!atEnd()) {
            if (peek().isSpace()) {
                ++m_pos;
            } else if (m_text.mid(m_pos, 2) == QLatin1String("//")) {
                while (!atEnd() && peek() != QLatin1Char('\n'))
                    ++m_pos;
            } else if (m_text.mid(m_pos, 2) == QLatin1String("/*")) {
                const auto end = m_text.indexOf(QLatin1String("*/"), m_pos + 2);
                m_pos = end < 0 ? m_text.size() : end + 2;
            } else {
                break;
            }
        }
    }

    // Returns the next key or value, unescaped; a quoted one may be empty. On nullopt the cursor
    // may stand inside the token, which does no harm because run() then stops.
    std::optional<QString> token()
    {
        if (peek() == QLatin1Char('"')) {
            ++m_pos;
            QString out;
            while (!atEnd()) {
                const QChar c = m_text.at(m_pos++);
                if (c == QLatin1Char('"'))
                    return out;
                if (c != QLatin1Char('\\')) {
                    out += c;
                    continue;
                }
                if (atEnd())
                    return std::nullopt;
                const QChar e = m_text.at(m_pos++);
                switch (e.unicode()) {
                case 'n': out += QLatin1Char('\n'); break;
                case 't': out += QLatin1Char('\t'); break;
                case 'r': out += QLatin1Char('\r'); break;
                case 'U':
                case 'u': {
                    bool ok = false;
                    // Four hex digits make one UTF-16 unit: \U00e9 gives é. A character beyond
                    // U+FFFF needs two escapes, one for each surrogate.
                    const uint code = m_text.mid(m_pos, 4).toUInt(&ok, 16);
                    if (!ok)
                        return std::nullopt;
                    m_pos += 4;
                    out += QChar(char16_t(code));
                    break;
                }
                // Any other escaped character stands for itself, which covers the quote and the
                // backslash.
                default: out += e; break;
                }
            }
            return std::nullopt;
        }
        // Unquoted tokens: letters, digits and a few marks.
        const auto start = m_pos;
        while (!atEnd() && (peek().isLetterOrNumber() || QStringLiteral("_.-:/$").contains(peek())))
            ++m_pos;
        if (m_pos == start)
            return std::nullopt;
        return m_text.mid(start, m_pos - start);
    }

    QString m_text;
    qsizetype m_pos = 0;
};

} // namespace

QVariantMap parseStringsTable(const QByteArray &data)
{
    QString text;
    // A byte order mark selects UTF-16 and tells the decoder the byte order; all else is read as
    // UTF-8.
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
        QStringDecoder dec(QStringDecoder::Utf16);
        text = dec(data);
    } else {
        text = QString::fromUtf8(data);
    }
    // A mark left in the text is neither a space nor part of a token, so the parser would stop at
    // it with no entries.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return StringsParser(text).run();
}

} // namespace platform
