#pragma once
// Flattening of the reply tree into rows of strings, shared by the queries.

#include "Common/WebService/PrintService/PrintServiceTypes.h"
#include "Common/WebService/PrintService/WebServiceClient.h"

namespace printservice {

/// One row per dictionary entry of the array, in reply order: the values of the
/// pairs whose key is one of `keys`, in the order the server lists them ("" for a
/// pair without value). An entry without such pairs still gives an (empty) row.
void appendEntryRows(ResourceRows &rows, const std::shared_ptr<PrintService_PropArray> &array, const QStringList &keys);

/// [value, key] for each pair of the dictionary whose value is a string; only the
/// pairs keyed `onlyKey` when it is not null.
void appendStringPairs(ResourceRows &rows, const std::shared_ptr<PrintService_PropDict> &dict,
                       const QString &onlyKey = QString());

} // namespace printservice
