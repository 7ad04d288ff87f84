#pragma once
// Flattening of the reply tree into rows of strings, shared by the queries. A query
// reads its rows item by item while the reply streams in (ResourceRowsSink); the
// whole-list forms serve records read whole.

#include "Common/WebService/PrintService/PrintServiceSoap.h"
#include "Common/WebService/PrintService/PrintServiceTypes.h"
#include "Common/WebService/PrintService/WebServiceClient.h"

#include <QHash>
#include <functional>
#include <vector>

namespace printservice {

/// The row of a dictionary entry: the values of the pairs whose key is one of `keys`,
/// in the order the server lists them ("" for a pair without value). An entry without
/// such pairs still gives an (empty) row; an item that is no dictionary gives none.
/// With ColumnOrder::Keys the row has one column per key instead, in the order of
/// `keys`: the value of the first pair of that key, "" when there is none.
void appendEntryRow(ResourceRows &rows, const PrintService_Value &item, const QStringList &keys,
                    ColumnOrder order = ColumnOrder::Reply);
/// One row per dictionary entry of the array, in reply order (appendEntryRow).
void appendEntryRows(ResourceRows &rows, const std::shared_ptr<PrintService_PropArray> &array, const QStringList &keys,
                     ColumnOrder order = ColumnOrder::Reply);

/// [value, key] for a pair whose value is a string; only for the key `onlyKey` when
/// it is not null.
void appendStringPair(ResourceRows &rows, const PrintService_Value &item, const QString &onlyKey = QString());
/// appendStringPair for each pair of the dictionary.
void appendStringPairs(ResourceRows &rows, const std::shared_ptr<PrintService_PropDict> &dict,
                       const QString &onlyKey = QString());

/// Turns the items of a query's list fields into rows as the reply is read, and
/// keeps them per response until the query has looked at the response's status.
class ResourceRowsSink final : public PrintServiceItemSink
{
public:
    /// Turns one item of a field into rows.
    using ItemReader = std::function<void(ResourceRows &rows, const PrintService_Value &item)>;
    /// A field and the maker of its item reader, called for each occurrence of the
    /// field, so that a reader may carry state from item to item.
    struct Field
    {
        const char *name;
        std::function<ItemReader()> makeReader;
    };

    explicit ResourceRowsSink(QList<Field> fields) : m_fields(std::move(fields)) {}

    void beginResponse(const PrintService_ResponseRecord *response) override;
    bool beginField(const PrintService_ResponseRecord *response, const char *field) override;
    void takeItem(const PrintService_ResponseRecord *response, const char *field,
                  const PrintService_Value &item) override;

    /// Moves the response's rows onto `rows`, field by field in the order given.
    void moveRowsOf(const PrintService_ResponseRecord *response, ResourceRows &rows);

private:
    struct Pending
    {
        ResourceRows rows;
        ItemReader reader;
    };
    qsizetype indexOf(const char *field) const;

    QList<Field> m_fields;
    QHash<const PrintService_ResponseRecord *, std::vector<Pending>> m_pending; ///< one per field, in order
};

} // namespace printservice
