#pragma once
// The conversion road of a job's options, shared by the convert-table and the
// option-value targets: internal -> canonical -> tags -> canonical -> internal,
// and tags read straight from outside (favorites, droplet scripts).

#include <QVariantMap>

namespace fuzz {

/// Runs the dictionary both ways through the converter's current table, as
/// internal values and as server tags.
void convertBothWays(const QVariantMap &values);

} // namespace fuzz
