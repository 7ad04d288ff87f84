#include "Common/WebService/PrintService/ResourceRowsReader.h"

namespace printservice {

void appendEntryRows(ResourceRows &rows, const std::shared_ptr<PrintService_PropArray> &array, const QStringList &keys)
{
    if (!array)
        return;
    rows.reserve(rows.size() + array->item().size());
    for (const auto &item : array->item()) {
        const auto entry = asDict(item);
        if (!entry)
            continue;
        QStringList row;
        for (const auto &value : entry->item()) {
            const auto pair = asPair(value);
            if (!pair || !pair->key() || !keys.contains(*pair->key()))
                continue;
            const QString *text = pair->val() ? asString(*pair->val()) : nullptr;
            row.append(text ? *text : QString(QLatin1String("")));
        }
        rows.append(std::move(row));
    }
}

void appendStringPairs(ResourceRows &rows, const std::shared_ptr<PrintService_PropDict> &dict, const QString &onlyKey)
{
    if (!dict)
        return;
    for (const auto &value : dict->item()) {
        const auto pair = asPair(value);
        if (!pair || !pair->key() || !pair->val())
            continue;
        const QString *text = asString(*pair->val());
        if (!text || (!onlyKey.isNull() && *pair->key() != onlyKey))
            continue;
        rows.append({*text, *pair->key()});
    }
}

} // namespace printservice
