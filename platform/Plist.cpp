/*
 * Turns XML property lists into Qt variants and back. Reading goes from file bytes through parse()
 * to Reader, whose run() finds the single top value and whose readValue() recurses through dicts
 * and arrays; the dictionary functions then insist on a map at the top. Writing runs the other
 * way: unwritableReason() walks the whole value, writeValue() emits it into a buffer, and only a
 * complete buffer goes to the atomic file write. Failures travel up as nullopt or false, with the
 * reason in *error when the caller supplied one. Both directions share one nesting limit.
 */
#include "platform/Plist.h"

#include "platform/AtomicFile.h"
#include "platform/FileContentCache.h"

#include <QDateTime>
#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace platform::plist {

namespace {

// Reading and writing recurse once per container level. Real plists nest a
// handful of levels; a hostile file of thousands would overflow the stack, so
// deeper input is refused as unreadable.
constexpr int kMaxDepth = 256;

// The files readDictionaryCached() keeps: more than the resources any bundle reads
// again and again; past it the cache starts over.
constexpr qsizetype kMaxCachedFiles = 64;

// QXmlStreamReader never loads a DTD or resolves an external entity: the DOCTYPE
// line of a plist is only reported, so a hostile file cannot reach the network or disk.
class Reader
{
public:
    explicit Reader(const QByteArray &xml) : m_xml(xml) {}

    // Skips the prolog up to the first start element. Inside a plist element exactly one value is
    // accepted, so true followed by false fails, and so does an empty plist. A bare value is
    // returned as soon as it ends, and what follows it is not read.
    std::optional<QVariant> run(QString *error)
    {
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isStartElement()) {
                if (m_xml.name() == QLatin1String("plist")) {
                    std::optional<QVariant> value;
                    while (m_xml.readNextStartElement()) {
                        if (value) // a plist holds one value
                            return fail(error, QStringLiteral("more than one top-level value"));
                        value = readValue();
                        if (!value)
                            return fail(error, m_error);
                    }
                    // readNextStartElement() returns false both at the closing tag and on
                    // malformed XML, so an error must be ruled out before the value found so far
                    // is accepted.
                    if (m_xml.hasError())
                        return fail(error, m_xml.errorString());
                    if (!value)
                        return fail(error, QStringLiteral("empty plist"));
                    return value;
                }
                // Tolerate a bare value without the <plist> wrapper.
                auto value = readValue();
                if (!value)
                    return fail(error, m_error);
                return value;
            }
        }
        return fail(error, m_xml.hasError() ? m_xml.errorString() : QStringLiteral("no plist element"));
    }

private:
    std::optional<QVariant> fail(QString *error, const QString &why)
    {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(m_xml.lineNumber()).arg(why);
        return std::nullopt;
    }

    // Positioned on a start element; leaves the reader on its end element.
    std::optional<QVariant> readValue()
    {
        const auto name = m_xml.name().toString();
        if (name == QLatin1String("dict") || name == QLatin1String("array")) {
            // m_depth is the number of containers already open here: the 256th opens with m_depth
            // at 255, the 257th finds 256 and is refused.
            if (m_depth >= kMaxDepth)
                return bad(QStringLiteral("containers nested deeper than %1 levels").arg(kMaxDepth));
            ++m_depth;
            auto value = name == QLatin1String("dict") ? readDict() : readArray();
            // Back to the parent's level, so siblings do not add up: an array of 300 empty arrays
            // is only two deep.
            --m_depth;
            return value;
        }
        if (name == QLatin1String("true") || name == QLatin1String("false")) {
            const bool v = name == QLatin1String("true");
            // Consumes the end element, as the contract above asks. Otherwise the caller's next
            // readNextStartElement() would stop at this element's own end and take it for the end
            // of the container.
            m_xml.skipCurrentElement();
            return QVariant(v);
        }
        if (name == QLatin1String("string") || name == QLatin1String("key"))
            return readText();
        if (name == QLatin1String("integer")) {
            const QString t = m_xml.readElementText().trimmed();
            bool ok = false;
            const qlonglong v = t.toLongLong(&ok, 10);
            if (!ok) {
                // Unsigned values above the signed range still parse.
                const qulonglong u = t.toULongLong(&ok, 10);
                if (!ok)
                    return bad(QStringLiteral("bad integer \"%1\"").arg(t));
                return QVariant(qlonglong(u));
            }
            return QVariant(v);
        }
        if (name == QLatin1String("real")) {
            const QString t = m_xml.readElementText().trimmed();
            bool ok = false;
            const double v = t.toDouble(&ok);
            if (!ok)
                return bad(QStringLiteral("bad real \"%1\"").arg(t));
            return QVariant(v);
        }
        if (name == QLatin1String("date")) {
            const QString t = m_xml.readElementText().trimmed();
            QDateTime dt = QDateTime::fromString(t, Qt::ISODate);
            if (!dt.isValid())
                return bad(QStringLiteral("bad date \"%1\"").arg(t));
            // An offset in the text is folded into UTC: 12:00:00+02:00 is returned as 10:00:00
            // UTC.
            return QVariant(dt.toUTC());
        }
        if (name == QLatin1String("data")) {
            const QString t = m_xml.readElementText();
            QByteArray compact;
            for (QChar c : t)
                if (!c.isSpace())
                    compact.append(char(c.unicode()));
            auto decoded = QByteArray::fromBase64Encoding(compact);
            if (!decoded)
                return bad(QStringLiteral("bad data"));
            return QVariant(*decoded);
        }
        return bad(QStringLiteral("unknown element <%1>").arg(name));
    }

    std::optional<QVariant> readText()
    {
        const QString t = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        // Any text passes as a string, so unlike a bad number a broken element would not fail by
        // itself. Without this check the part read before the error would be returned as if it
        // were whole.
        if (m_xml.hasError())
            return bad(m_xml.errorString());
        return QVariant(t);
    }

    std::optional<QVariant> readDict()
    {
        QVariantMap map;
        // Each pass consumes two siblings, a key and the element after it. The loop ends at the
        // dict's end element or on a stream error, and the check after it separates the two.
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != QLatin1String("key"))
                return bad(QStringLiteral("dict entry without key"));
            const QString key = m_xml.readElementText();
            if (!m_xml.readNextStartElement())
                return bad(QStringLiteral("key \"%1\" without value").arg(key));
            auto v = readValue();
            if (!v)
                return std::nullopt;
            // insert() replaces, so when a key occurs twice the later value wins.
            map.insert(key, *v);
        }
        if (m_xml.hasError())
            return bad(m_xml.errorString());
        return QVariant(map);
    }

    std::optional<QVariant> readArray()
    {
        QVariantList list;
        while (m_xml.readNextStartElement()) {
            auto v = readValue();
            if (!v)
                return std::nullopt;
            list.append(*v);
        }
        // Stream errors are sticky: one raised while reading a number or date inside an item stops
        // the loop and surfaces here. An array with no items is valid and gives an empty list.
        if (m_xml.hasError())
            return bad(m_xml.errorString());
        return QVariant(list);
    }

    std::optional<QVariant> bad(const QString &why)
    {
        // The first reason is the one kept and the one run() reports, so a later and vaguer one
        // cannot hide the cause.
        if (m_error.isEmpty())
            m_error = why;
        return std::nullopt;
    }

    QXmlStreamReader m_xml;
    QString m_error;
    int m_depth = 0;
};

QString codePointName(char32_t c)
{
    return QStringLiteral("U+") + QString::number(uint(c), 16).toUpper().rightJustified(4, u'0');
}

/// Where a value sits in the whole: its keys and indexes from the top, "/" between.
QString placeText(const QStringList &place)
{
    // Index 2 under the key "fonts" reads "fonts/2"; an empty list means the top value itself.
    return place.isEmpty() ? QStringLiteral("the top") : u'"' + place.join(u'/') + u'"';
}

/// Why the value cannot be written so that it reads back the same, or nullopt.
/// Checked whole before a byte is written, so a refused value leaves no half file.
std::optional<QString> unwritableReason(const QVariant &v, QStringList &place)
{
    const auto textReason = [&place](const QString &text, const char *what) -> std::optional<QString> {
        if (const std::optional<char32_t> c = firstUnwritableCharacter(text))
            return QStringLiteral("the %1 at %2 holds %3, which a property list cannot hold")
                .arg(QLatin1String(what), placeText(place), codePointName(*c));
        return std::nullopt;
    };
    const bool container = v.typeId() == QMetaType::QVariantMap || v.typeId() == QMetaType::QVariantHash
                           || v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList;
    // place gains one entry per enclosing container, so its size is the depth that readValue() and
    // writeValue() count, and all three stop at the same level.
    if (container && place.size() >= kMaxDepth)
        return QStringLiteral("containers nested deeper than %1 levels").arg(kMaxDepth);
    switch (v.typeId()) {
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        const QVariantMap map = v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap();
        const QVariantHash hash = v.typeId() == QMetaType::QVariantHash ? v.toHash() : QVariantHash();
        const auto check = [&](const QString &key, const QVariant &value) -> std::optional<QString> {
            // Added before the key's own text is tested, so the reason for a bad key names that
            // key as well as its parents.
            place.append(key);
            std::optional<QString> reason = textReason(key, "key");
            if (!reason)
                reason = unwritableReason(value, place);
            // One list serves the whole walk, so the entry is taken off again whatever the
            // outcome; a leftover would falsify the place and the depth of what is checked next.
            place.removeLast();
            return reason;
        };
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            if (std::optional<QString> reason = check(it.key(), it.value()))
                return reason;
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            if (std::optional<QString> reason = check(it.key(), it.value()))
                return reason;
        return std::nullopt;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        const QVariantList list = v.toList();
        for (qsizetype i = 0; i < list.size(); ++i) {
            place.append(QString::number(i));
            std::optional<QString> reason = unwritableReason(list.at(i), place);
            place.removeLast();
            if (reason)
                return reason;
        }
        return std::nullopt;
    }
    case QMetaType::QString: return textReason(v.toString(), "text");
    default: return std::nullopt; // the writer itself answers for the other types
    }
}

/// A real's text: the shortest that reads back to the same double, sign of zero kept.
QString realText(double value)
{
    if (value == 0.0 && std::signbit(value))
        return QStringLiteral("-0");
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

/// A text element whose carriage returns survive: a reader turns a raw CR (and CR
/// LF) into LF, so each CR goes as the character reference "&#13;".
void writeTextElement(QXmlStreamWriter &w, const QString &name, const QString &text)
{
    w.writeStartElement(name);
    // For "a", CR, LF, "b" the loop writes "a" and the reference, moves start to 2 and finds no
    // further CR; the tail written after the loop is LF and "b".
    qsizetype start = 0;
    for (qsizetype cr = text.indexOf(u'\r'); cr >= 0; cr = text.indexOf(u'\r', start)) {
        w.writeCharacters(text.mid(start, cr - start));
        w.writeEntityReference(QStringLiteral("#13"));
        start = cr + 1;
    }
    w.writeCharacters(text.mid(start));
    w.writeEndElement();
}

// Writes one value as one element, recursing for the items of a container, and stops at the first
// value that has no plist form. On false the elements opened so far are left unclosed, and
// serialize() then drops the buffer.
bool writeValue(QXmlStreamWriter &w, const QVariant &v, QString *error, int depth = 0)
{
    const bool container = v.typeId() == QMetaType::QVariantMap || v.typeId() == QMetaType::QVariantHash
                           || v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList;
    if (container && depth >= kMaxDepth) {
        // Nothing deeper would read back.
        if (error)
            *error = QStringLiteral("containers nested deeper than %1 levels").arg(kMaxDepth);
        return false;
    }
    switch (v.typeId()) {
    case QMetaType::QVariantMap: {
        w.writeStartElement(QStringLiteral("dict"));
        const QVariantMap map = v.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            writeTextElement(w, QStringLiteral("key"), it.key());
            if (!writeValue(w, it.value(), error, depth + 1))
                return false;
        }
        w.writeEndElement();
        return true;
    }
    case QMetaType::QVariantHash: {
        // A hash has no stable order; going through a sorted map makes the keys come out in the
        // same order each time. depth is passed on unchanged because this is still the same
        // container, not one inside it.
        QVariantMap map;
        const QVariantHash hash = v.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            map.insert(it.key(), it.value());
        return writeValue(w, map, error, depth);
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        w.writeStartElement(QStringLiteral("array"));
        for (const QVariant &item : v.toList())
            if (!writeValue(w, item, error, depth + 1))
                return false;
        w.writeEndElement();
        return true;
    }
    case QMetaType::Bool:
        w.writeEmptyElement(v.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        return true;
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar: w.writeTextElement(QStringLiteral("integer"), QString::number(v.toLongLong())); return true;
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar: w.writeTextElement(QStringLiteral("integer"), QString::number(v.toULongLong())); return true;
    case QMetaType::Double:
    case QMetaType::Float: w.writeTextElement(QStringLiteral("real"), realText(v.toDouble())); return true;
    case QMetaType::QString: writeTextElement(w, QStringLiteral("string"), v.toString()); return true;
    case QMetaType::QByteArray:
        w.writeTextElement(QStringLiteral("data"), QString::fromLatin1(v.toByteArray().toBase64()));
        return true;
    case QMetaType::QDateTime:
        // The Z in the pattern is plain text, so the conversion to UTC has to come before it.
        // Fractions of a second are not written: 10:00:00.750 goes out as 10:00:00Z.
        w.writeTextElement(QStringLiteral("date"),
                           v.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")));
        return true;
    default:
        if (error)
            *error = QStringLiteral("value of type %1 has no plist form")
                         .arg(QString::fromLatin1(v.typeName() ? v.typeName() : "null"));
        return false;
    }
}

// Narrows a parse result to a dictionary. A missing value passes through with *error untouched,
// since the failed read has already put its reason there.
std::optional<QVariantMap> dictionaryOf(const std::optional<QVariant> &value, QString *error)
{
    if (!value)
        return std::nullopt;
    if (value->typeId() != QMetaType::QVariantMap) {
        if (error)
            *error = QStringLiteral("top-level value is not a dictionary");
        return std::nullopt;
    }
    return value->toMap();
}

} // namespace

std::optional<QVariant> parse(const QByteArray &xml, QString *error)
{
    return Reader(xml).run(error);
}

std::optional<QVariant> readFile(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return std::nullopt;
    }
    return parse(f.readAll(), error);
}

std::optional<QVariantMap> readDictionary(const QString &path, QString *error)
{
    return dictionaryOf(readFile(path, error), error);
}

std::optional<QVariantMap> readDictionaryCached(const QString &path, QString *error)
{
    // The whole outcome is what the cache holds, the failure reason included, so a malformed file
    // answered from the cache still comes with its reason.
    struct Parsed
    {
        std::optional<QVariantMap> dictionary;
        QString error;
    };
    static FileContentCache<Parsed> cache(kMaxCachedFiles);
    const std::optional<Parsed> parsed = cache.value(
        path,
        [](const QByteArray &bytes) {
            Parsed out;
            // Both steps can share out.error: dictionaryOf() leaves it alone when parse() has
            // failed, and parse() leaves it empty on success.
            out.dictionary = dictionaryOf(parse(bytes, &out.error), &out.error);
            return out;
        },
        error);
    if (!parsed)
        return std::nullopt;
    if (error && !parsed->dictionary)
        *error = parsed->error;
    return parsed->dictionary;
}

std::optional<char32_t> firstUnwritableCharacter(const QString &text)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            ++i; // a whole pair: every code point beyond the first plane is allowed
            continue;
        }
        const bool control = c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
        // A surrogate gets this far only without its partner: a high one at the end of the text or
        // before something other than a low one, or a low one on its own. So D83D DE00 passes as a
        // pair, while D83D followed by "a" is returned as 0xD83D.
        if (control || QChar::isSurrogate(c) || c == 0xFFFE || c == 0xFFFF)
            return char32_t(c);
    }
    return std::nullopt;
}

std::optional<QString> unwritableReason(const QVariant &value)
{
    QStringList place;
    return unwritableReason(value, place);
}

std::optional<QByteArray> serialize(const QVariant &value, QString *error)
{
    // This pass covers text and nesting; types without a plist form are caught by writeValue()
    // below. Either way the caller gets nullopt, not a partial document.
    if (const std::optional<QString> reason = unwritableReason(value)) {
        if (error)
            *error = *reason;
        return std::nullopt;
    }
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(-1); // tabs, like every plist on disk
    w.writeStartDocument();
    w.writeDTD(QStringLiteral(
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
    w.writeStartElement(QStringLiteral("plist"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    if (!writeValue(w, value, error))
        return std::nullopt;
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

bool writeFile(const QString &path, const QVariant &value, QString *error)
{
    // The document is complete in memory before the path is touched, so a value that cannot be
    // written leaves a file already there as it was.
    auto bytes = serialize(value, error);
    if (!bytes)
        return false;
    return atomicfile::write(path, *bytes, error);
}

} // namespace platform::plist
