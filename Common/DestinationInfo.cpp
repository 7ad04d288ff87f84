/*
 * Keeps a destination's fields in one dictionary and converts it from and to its other forms:
 * stored dictionary, TAB-separated line and AppleTalk tuple. The factories create an empty record
 * and fill it through the setters, or replace the whole dictionary at once. Typed getters go
 * through _stringForKey and _intValueForKey, which supply defaults and convert whatever type was
 * stored. The build's variant policy decides whether a record may be something other than HTTP and
 * whether the product code counts. Setters ignore null texts, so an absent source field leaves the
 * record unchanged.
 */
#include "Common/DestinationInfo.h"

#include "Common/BuildVariant.h"
#include "Common/NetworkNames.h"
#include "Common/TextUtilities.h"

#include <QStringList>
#include <algorithm>
#include <limits>

namespace {

// Field indices of the text form.
enum TextField : int {
    // The order is the wire order: destinationInfoWithString counts fields from 0 and passes that
    // count as the index, and toString writes the same sequence.
    ZoneField = 0,
    TypeField,
    ObjectField,
    IotTypeField,
    IotSubTypeField,
    NameField,
    TextFieldCount,
    // The launcher reads one more field; the ones between carry nothing.
    ProductField = 10,
};

constexpr QChar kFieldSeparator = u'\t';

// at_nbptuple: at_inet (4 bytes), enumerator (1 byte), then three at_nvestr names.
constexpr int kNveStrMaxLength = 32;
constexpr int kNveStrSize = 1 + kNveStrMaxLength;
// Each name takes 33 bytes, a length byte and 32 characters, so object starts at 5, type at 38 and
// zone at 71, and a whole tuple is 104 bytes.
constexpr int kTupleObjectOffset = 5;
constexpr int kTupleTypeOffset = kTupleObjectOffset + kNveStrSize;
constexpr int kTupleZoneOffset = kTupleTypeOffset + kNveStrSize;
constexpr int kTupleSize = kTupleZoneOffset + kNveStrSize;

// White space between fields: Unicode separators plus TAB, LF, VT, FF, CR and NEL,
// which is exactly QChar::isSpace().
bool isBlank(QChar c)
{
    return c.isSpace();
}

// Saturates instead of wrapping: 5000000000 becomes 2147483647, not the low 32 bits of the value.
qint32 clampTo32(qint64 value)
{
    return qint32(std::clamp<qint64>(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

// Getters answer an empty but non-null text, so that passing one record's field to
// another's setter (which ignores null) always copies it.
QString emptyText()
{
    return QStringLiteral("");
}

} // namespace

DestinationInfo::DestinationInfo() = default;
DestinationInfo::~DestinationInfo() = default;
DestinationInfo::DestinationInfo(const DestinationInfo &other) = default;
DestinationInfo &DestinationInfo::operator=(const DestinationInfo &other) = default;

// The result is a plain DestinationInfo, so a derived class has to override this to keep its own
// type.
DestinationInfoPtr DestinationInfo::copy() const
{
    // QVariantMap is copy-on-write and holds only plain values, so the copy never
    // shares a mutable dictionary with the receiver.
    return std::make_shared<DestinationInfo>(*this);
}

// Replaces the dictionary without going through the setters, so unknown keys and the stored value
// types stay as they came.
DestinationInfoPtr DestinationInfo::destinationInfoWithDictionary(const QVariantMap &dictionary)
{
    auto info = create();
    info->_setDictionary(dictionary);
    return info;
}

// An empty map still gives a record with every field at its default; only a variant of another
// type gives null. The type must match exactly, because toMap() would quietly answer an empty map
// for a text or a number.
DestinationInfoPtr DestinationInfo::destinationInfoWithDictionary(const QVariant &dictionary)
{
    if (!dictionary.isValid() || dictionary.typeId() != QMetaType::QVariantMap)
        return nullptr;
    return destinationInfoWithDictionary(dictionary.toMap());
}

DestinationInfoPtr DestinationInfo::destinationInfoWithString(const QString &text)
{
    if (text.isNull())
        return nullptr;
    auto info = create();
    const qsizetype length = text.size();
    // Fields are read while anything but blanks follows; finding that end once
    // keeps a text of many TABs (a hand-off file, a droplet argument) linear.
    qsizetype contentEnd = length;
    // Only decides when the loop stops. The last field is still cut at its TAB or at the end of
    // the text, so its own trailing blanks stay in the value.
    while (contentEnd > 0 && isBlank(text.at(contentEnd - 1)))
        --contentEnd;
    qsizetype cursor = 0;
    int counter = 0;
    // For "a", TAB, TAB, "b" the cursor goes 0, 2, 3: index 0 gets "a", index 1 is empty and is
    // skipped, and index 2 gets "b".
    while (cursor < contentEnd) {
        // Leading blanks of a field are dropped, but a TAB always ends the field: an
        // empty field keeps its place instead of letting the next one slide into it.
        while (cursor < length && text.at(cursor) != kFieldSeparator && isBlank(text.at(cursor)))
            ++cursor;
        qsizetype end = text.indexOf(kFieldSeparator, cursor);
        if (end < 0)
            end = length;
        const QString field = text.mid(cursor, end - cursor);
        // An empty field is not stored, so its getter answers the default; the counter below still
        // advances to keep later fields at their index.
        if (!field.isEmpty())
            info->storeTextField(counter, field);
        cursor = end < length ? end + 1 : end;
        ++counter;
    }
    return info;
}

// Receives non-empty fields only, and turns the two numeric ones into integers, so a field without
// digits is stored as 0. An index without a case is dropped.
void DestinationInfo::storeTextField(int index, const QString &field)
{
    switch (index) {
    case ZoneField: setNbpZone(field); break;
    case TypeField: setNbpType(field); break;
    case ObjectField: setNbpObject(field); break;
    case IotTypeField: setIotType(intValueOfText(field)); break;
    case IotSubTypeField: setIotSubType(intValueOfText(field)); break;
    case NameField: setHttpDestinationName(field); break;
    case ProductField:
        if (variantPolicy().recordsKeepProduct)
            setNbpProduct(field);
        break;
    default: break; // later fields carry nothing for this application
    }
}

// Copies the three names out of fixed positions and ignores the address and enumerator bytes
// before them. Data longer than one tuple is accepted and the rest is not read; the size check
// keeps every slice below at its full 33 bytes.
DestinationInfoPtr DestinationInfo::destinationInfoWithNbpTuple(const QByteArray &tuple)
{
    if (tuple.isNull() || tuple.size() < kTupleSize)
        return nullptr;
    auto info = create();
    info->setNbpObject(_stringWithAtNveStr(tuple.mid(kTupleObjectOffset, kNveStrSize)));
    info->setNbpType(_stringWithAtNveStr(tuple.mid(kTupleTypeOffset, kNveStrSize)));
    info->setNbpZone(_stringWithAtNveStr(tuple.mid(kTupleZoneOffset, kNveStrSize)));
    return info;
}

QString DestinationInfo::_stringWithAtNveStr(const QByteArray &nvestr)
{
    if (nvestr.isEmpty())
        return QString();
    // The length byte is read as unsigned, since a value above 127 could otherwise turn negative.
    // It is then limited to 32 and to the bytes present: a length of 200 in a 33-byte slice reads
    // 32 characters.
    const int length = qMin<int>(static_cast<unsigned char>(nvestr.at(0)),
                                 qMin<int>(kNveStrMaxLength, int(nvestr.size()) - 1));
    return QString::fromLatin1(nvestr.mid(1, length));
}

// Removes the password from a copy; the record itself keeps it.
QVariantMap DestinationInfo::toDictionary() const
{
    QVariantMap dictionary = m_dictionary;
    dictionary.remove(kPassword);
    return dictionary;
}

QString DestinationInfo::toString() const
{
    // A field never carries a separator (TAB) or a line end of its own: the text
    // would read back as other fields, or as another record on the next line. The
    // reader drops a field's leading blanks, so they are not written either, and
    // the text reads back to a record that writes the same text.
    const auto field = [](const QString &value) {
        QString text = lobpress::withoutControlCharacters(value);
        qsizetype start = 0;
        while (start < text.size() && isBlank(text.at(start)))
            ++start;
        return text.mid(start);
    };
    // The numbers are written even when unset, as 0, so the name is always the sixth field and
    // reads back at index 5.
    QString text = field(nbpZone()) + kFieldSeparator + field(nbpType()) + kFieldSeparator + field(nbpObject())
                   + kFieldSeparator + QString::number(iotType()) + kFieldSeparator + QString::number(iotSubType());
    if (isHttpType())
        text += kFieldSeparator + field(httpDestinationName());
    return text;
}

// Compares through the getters, so a field that was never set equals one set to an empty text.
// Host, user and proxy settings play no part: two records that differ only there are equal.
bool DestinationInfo::isEqualTonNbpTuple(const DestinationInfo *other) const
{
    if (!other)
        return false;
    if (variantPolicy().recordsKeepProduct && nbpProduct() != other->nbpProduct())
        return false;
    return nbpObject() == other->nbpObject() && nbpType() == other->nbpType() && nbpZone() == other->nbpZone();
}

// Without AppleTalk records in the policy the answer is true whatever nbpType holds, even when it
// is empty.
bool DestinationInfo::isHttpType() const
{
    if (variantPolicy().recordsMayBeAppleTalk)
        return nbpType() == kHttpType;
    return true;
}

QString DestinationInfo::objectNameForDisplay() const
{
    return isHttpType() ? httpDestinationName() : nbpObject();
}

QString DestinationInfo::popupName() const
{
    if (variantPolicy().recordsMayBeAppleTalk && !isHttpType())
        return nbpZone() + u':' + nbpObject();
    return httpDestinationName();
}

QString DestinationInfo::description() const
{
    // The dictionary form only, so a log line never carries the password.
    const QVariantMap form = toDictionary();
    QStringList entries;
    // The map iterates in key order, so equal records give the same text. Both arguments go into
    // one arg() call, so a "%1" or "%2" inside a value is not replaced in turn.
    for (auto it = form.cbegin(); it != form.cend(); ++it)
        entries << QStringLiteral("%1 = \"%2\";").arg(it.key(), it.value().toString());
    return QStringLiteral("DestinationInfo: {%1}").arg(entries.join(u' '));
}

// --- accessors ------------------------------------------------------------------

QString DestinationInfo::nbpObject() const
{
    return _stringForKey(kNbpObject, emptyText());
}
void DestinationInfo::setNbpObject(const QString &value)
{
    _setString(value, kNbpObject);
}
QString DestinationInfo::nbpType() const
{
    return _stringForKey(kNbpType, emptyText());
}
void DestinationInfo::setNbpType(const QString &value)
{
    _setString(value, kNbpType);
}
QString DestinationInfo::nbpZone() const
{
    return _stringForKey(kNbpZone, emptyText());
}
void DestinationInfo::setNbpZone(const QString &value)
{
    _setString(value, kNbpZone);
}
qint32 DestinationInfo::iotType() const
{
    return _intValueForKey(kIotType, 0);
}
void DestinationInfo::setIotType(qint32 value)
{
    _setInt(value, kIotType);
}
qint32 DestinationInfo::iotSubType() const
{
    return _intValueForKey(kIotSubType, 0);
}
void DestinationInfo::setIotSubType(qint32 value)
{
    _setInt(value, kIotSubType);
}
QString DestinationInfo::httpDestinationName() const
{
    return _stringForKey(kParamName, emptyText());
}
void DestinationInfo::setHttpDestinationName(const QString &value)
{
    _setString(value, kParamName);
}
// Read as a number, so a stored bool, a number or the text "1" all count as true; a text without
// digits, such as "true", counts as false.
bool DestinationInfo::isUseProxy() const
{
    return _intValueForKey(kIsUseProxy, 0) != 0;
}
void DestinationInfo::setIsUseProxy(bool value)
{
    _setInt(value ? 1 : 0, kIsUseProxy);
}
QString DestinationInfo::proxyHost() const
{
    return _stringForKey(kProxyHost, emptyText());
}
void DestinationInfo::setProxyHost(const QString &value)
{
    _setString(value, kProxyHost);
}
qint32 DestinationInfo::proxyPort() const
{
    return _intValueForKey(kProxyPort, 0);
}
void DestinationInfo::setProxyPort(qint32 value)
{
    _setInt(value, kProxyPort);
}
bool DestinationInfo::isUseAuthentication() const
{
    return _intValueForKey(kIsUseAuthentication, 0) != 0;
}
void DestinationInfo::setIsUseAuthentication(bool value)
{
    _setInt(value ? 1 : 0, kIsUseAuthentication);
}
QString DestinationInfo::userName() const
{
    return _stringForKey(kUserName, emptyText());
}
void DestinationInfo::setUserName(const QString &value)
{
    _setString(value, kUserName);
}
QString DestinationInfo::password() const
{
    return _stringForKey(kPassword, emptyText());
}
// An empty but non-null text counts as a known, cleared password and ends the pending state. A
// null text changes neither the value nor the flag.
void DestinationInfo::setPassword(const QString &value)
{
    _setString(value, kPassword);
    if (!value.isNull())
        m_passwordPending = false;
}
QString DestinationInfo::hostName() const
{
    return _stringForKey(kHostName, emptyText());
}
void DestinationInfo::setHostName(const QString &value)
{
    _setString(value, kHostName);
}
QString DestinationInfo::nbpProduct() const
{
    return _stringForKey(kNbpProduct, emptyText());
}
void DestinationInfo::setNbpProduct(const QString &value)
{
    _setString(value, kNbpProduct);
}

// --- backing store --------------------------------------------------------------

QString DestinationInfo::_stringForKey(const QString &key, const QString &defaultValue) const
{
    // An invalid variant counts as absent. A value that is present but converts to a null text
    // answers an empty non-null one instead of the default, so setters accept it.
    const auto it = m_dictionary.constFind(key);
    if (it == m_dictionary.constEnd() || !it->isValid())
        return defaultValue;
    const QString text = it->toString();
    return text.isNull() ? emptyText() : text;
}

// Accepts whatever type the dictionary came with, as stored forms are taken over unconverted.
// Values outside 32 bits are clamped and those that cannot be converted give 0; the default is for
// absent or invalid entries only.
qint32 DestinationInfo::_intValueForKey(const QString &key, qint32 defaultValue) const
{
    const auto it = m_dictionary.constFind(key);
    if (it == m_dictionary.constEnd() || !it->isValid())
        return defaultValue;
    switch (it->typeId()) {
    case QMetaType::QString: return intValueOfText(it->toString());
    case QMetaType::Bool: return it->toBool() ? 1 : 0;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double v = it->toDouble();
        // Only NaN differs from itself. It has to be caught first, because converting it to an
        // integer is undefined.
        if (v != v)
            return 0;
        // Bounded before the cast, since casting an out-of-range double is undefined; the fraction
        // is cut off, so 80.9 gives 80.
        return qint32(qBound<double>(std::numeric_limits<qint32>::min(), v, std::numeric_limits<qint32>::max()));
    }
    default: {
        bool ok = false;
        const qlonglong v = it->toLongLong(&ok);
        if (!ok)
            return 0;
        return clampTo32(v);
    }
    }
}

void DestinationInfo::_setInt(qint32 value, const QString &key)
{
    if (key.isNull())
        return;
    // Integers are stored as 64-bit values and come back through the default case of
    // _intValueForKey.
    m_dictionary.insert(key, QVariant::fromValue(qlonglong(value)));
}

void DestinationInfo::_setString(const QString &value, const QString &key)
{
    if (value.isNull() || key.isNull())
        return;
    m_dictionary.insert(key, value);
}

// Leaves the password-pending flag as it is; only the dictionary is replaced.
void DestinationInfo::_setDictionary(const QVariantMap &dictionary)
{
    m_dictionary = dictionary;
}

qint32 DestinationInfo::intValueOfText(const QString &text)
{
    const LeadingSign sign = leadingSignOf(text);
    const bool negative = sign.negative;
    qsizetype i = sign.digitsAt;
    const qsizetype n = text.size();
    // One more than the largest qint32, so that "-2147483648" is reached exactly; the positive
    // 2147483648 is brought down to 2147483647 by clampTo32 at the end.
    constexpr qint64 kMaxMagnitude = qint64(std::numeric_limits<qint32>::max()) + 1;
    qint64 magnitude = 0;
    while (i < n && text.at(i) >= u'0' && text.at(i) <= u'9') {
        // Capping at every digit keeps the next multiplication by ten far inside 64 bits, however
        // many digits the text has.
        magnitude = qMin<qint64>(magnitude * 10 + (text.at(i).unicode() - u'0'), kMaxMagnitude);
        ++i;
    }
    const qint64 value = negative ? -magnitude : magnitude;
    return clampTo32(value);
}
