/*
 * Turns dictionary entries and key/value pairs into string rows, either from a list read whole or
 * one item at a time as the reply streams in. In the streaming case a response is announced first,
 * then each occurrence of a field, then its items, and the rows wait under the response's address
 * until moveRowsOf collects them. That address serves only as a lookup key and is never
 * dereferenced here.
 */
#include "Common/WebService/PrintService/ResourceRowsReader.h"

#include <cstring>
#include <type_traits>
#include <typeinfo>

namespace printservice {

namespace {
/// The value's record as the class T, looked at in place, or null. The property
/// classes are final: the exact type says it, without a walk of the class
/// hierarchy for every pair of a long list.
template <class T> const T *recordAs(const PrintService_Value &value)
{
    static_assert(std::is_final_v<T>);
    const auto *r = std::get_if<std::shared_ptr<PrintService_Record>>(&value);
    const PrintService_Record *record = r ? r->get() : nullptr;
    // The null test has to come first: typeid on a dereferenced null pointer throws
    // std::bad_typeid.
    return record && typeid(*record) == typeid(T) ? static_cast<const T *>(record) : nullptr;
}
} // namespace

void appendEntryRow(ResourceRows &rows, const PrintService_Value &item, const QStringList &keys, ColumnOrder order)
{
    // Looked at in place: a row is read per item of a long list, so no shared
    // pointer is copied for it.
    const auto *entry = recordAs<PrintService_PropDict>(item);
    if (!entry)
        return;
    const QString none(QLatin1String(""));
    QStringList row;
    std::vector<bool> filled;
    // With keys {A, B} and pairs B=2, A=1, B=3, Keys order gives [1, 2] and Reply order gives [2,
    // 1, 3].
    if (order == ColumnOrder::Keys) {
        row = QStringList(keys.size(), none);
        filled.resize(size_t(keys.size()), false);
    } else {
        row.reserve(entry->item().size());
    }
    for (const auto &value : entry->item()) {
        const auto *pair = recordAs<PrintService_PropKeyValue>(value);
        const qsizetype column = pair && pair->key() ? keys.indexOf(*pair->key()) : -1;
        if (column < 0)
            continue;
        const QString *text = pair->val() ? asString(*pair->val()) : nullptr;
        if (order == ColumnOrder::Reply) {
            // The flag, not the cell's text, marks a column as taken: a first pair without a
            // string value leaves "" there, and a later pair of the same key must not replace it.
            row.append(text ? *text : none);
        } else if (!filled[size_t(column)]) {
            filled[size_t(column)] = true;
            row[column] = text ? *text : none;
        }
    }
    rows.append(std::move(row));
}

void appendEntryRows(ResourceRows &rows, const std::shared_ptr<PrintService_PropArray> &array, const QStringList &keys,
                     ColumnOrder order)
{
    if (!array)
        return;
    // An upper bound, since items that are no dictionary add no row.
    rows.reserve(rows.size() + array->item().size());
    for (const auto &item : array->item())
        appendEntryRow(rows, item, keys, order);
}

void appendStringPair(ResourceRows &rows, const PrintService_Value &item, const QString &onlyKey)
{
    const auto pair = asPair(item);
    if (!pair || !pair->key() || !pair->val())
        return;
    const QString *text = asString(*pair->val());
    // Null and empty differ here: an empty but non-null onlyKey still filters, and lets through
    // only pairs whose key is empty.
    if (!text || (!onlyKey.isNull() && *pair->key() != onlyKey))
        return;
    rows.append({*text, *pair->key()});
}

void appendStringPairs(ResourceRows &rows, const std::shared_ptr<PrintService_PropDict> &dict, const QString &onlyKey)
{
    if (!dict)
        return;
    for (const auto &value : dict->item())
        appendStringPair(rows, value, onlyKey);
}

qsizetype ResourceRowsSink::indexOf(const char *field) const
{
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        if (std::strcmp(m_fields[i].name, field) == 0)
            return i;
    return -1;
}

void ResourceRowsSink::beginResponse(const PrintService_ResponseRecord *response)
{
    // A record may take the place of one that a replaced Body let go.
    m_pending.insert(response, std::vector<Pending>(size_t(m_fields.size())));
}

bool ResourceRowsSink::beginField(const PrintService_ResponseRecord *response, const char *field)
{
    const qsizetype i = indexOf(field);
    // On false the stream keeps the items in the record's own list instead of passing them to
    // takeItem.
    if (i < 0)
        return false;
    Pending &pending = m_pending[response][size_t(i)];
    // A repeated field starts over with no rows and a new reader, so no state carries over from
    // the earlier occurrence.
    pending.rows.clear();
    pending.reader = m_fields[i].makeReader();
    return true;
}

void ResourceRowsSink::takeItem(const PrintService_ResponseRecord *response, const char *field,
                                const PrintService_Value &item)
{
    const qsizetype i = indexOf(field);
    Q_ASSERT(i >= 0 && m_pending.contains(response));
    Pending &pending = m_pending[response][size_t(i)];
    // The reader exists only once beginField has accepted the field for this response.
    pending.reader(pending.rows, item);
}

void ResourceRowsSink::moveRowsOf(const PrintService_ResponseRecord *response, ResourceRows &rows)
{
    auto it = m_pending.find(response);
    if (it == m_pending.end())
        return;
    for (Pending &pending : *it) {
        if (rows.isEmpty())
            rows = std::move(pending.rows);
        else
            rows.append(std::move(pending.rows));
        pending.rows = {};
    }
    // With the entry gone, a second call for the same response leaves the rows unchanged.
    m_pending.erase(it);
}

} // namespace printservice
