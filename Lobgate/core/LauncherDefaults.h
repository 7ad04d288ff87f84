#pragma once
// The launcher's user-defaults keys. The destination list and the chosen row are
// kept per product: the keys end with the product code (its matchPrefix).

#include "Common/BuildVariant.h"
#include "Common/DestinationInfo.h"

#include <QList>
#include <QString>

namespace lobgate {

inline const QString kSelectedProductIndexKey = QStringLiteral("selectedProduct_index");
/// The Info.plist key of the product selected on the first start.
inline const QString kSelectedInitProductKey = QStringLiteral("OVSelectedInitProduct");
/// No row chosen.
constexpr int kNoDestinationIndex = -1;

/// "destinations_http" + code.
QString destinationsHttpKey(const QString &productCode);
/// "destinations_http_index" + code.
QString destinationsHttpIndexKey(const QString &productCode);

/// The chosen row of the product's list: the stored integer, or 0 when nothing is
/// stored (what the chooser starts from).
int selectedDstListIndex(const QString &productCode);
/// The product's saved destinations (empty when none are stored).
QList<DestinationInfoPtr> productDestinations(const QString &productCode);
/// The product's chosen row: the stored row when it is 0 or more and inside the
/// product's list; -1 otherwise (nothing stored, no product code either).
int chosenDstListIndex(const QString &productCode);
/// Stores `row` as the product's chosen row (what the chooser's OK stores too).
void storeChosenDstListIndex(const QString &productCode, int row);
/// The product's chosen destination: the entry at the stored row, when the row is
/// stored, 0 or more and inside the list; null otherwise (no product code either).
/// Its password is not read: the launcher hands on the address only.
DestinationInfoPtr chosenDestination(const QString &productCode);

} // namespace lobgate
