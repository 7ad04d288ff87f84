#pragma once
// The build of the shared records and services this process runs: the main
// application Lobpress's or the launcher Lobgate's. The launcher carries its own
// build of them (destination record, configuration service, destination windows)
// from the same sources; they ask its policy (Common/VariantPolicy) by name where
// the two differ, and the launcher's hooks below for what only it knows. A program
// sets it once at start, before any thread or window exists; tests use
// ScopedBuildVariant.

#include "Common/VariantPolicy.h"

#include <QString>
#include <functional>

struct BuildVariant
{
    /// Where this build differs from the main application's (the defaults).
    VariantPolicy policy;
    /// The launcher's selected product code (its controller answers); null when no
    /// product is selected. Per-product settings keys end with it.
    std::function<QString()> selectedProductCode;
    /// The launcher's Next button: on or off (its controller decides whether the
    /// product's list holds the chosen row).
    std::function<void(bool enable)> nextButtonControl;
};

/// The process's variant (the main application's until a program sets another).
const BuildVariant &buildVariant();
/// buildVariant().policy: what the shared code asks where the programs differ.
const VariantPolicy &variantPolicy();
void setBuildVariant(BuildVariant variant);
/// buildVariant().selectedProductCode(), null when there is none.
QString launcherSelectedProductCode();

/// The launcher's user-defaults key prefix of the chosen row of a product's list.
inline const QString kDestinationsHttpIndexKeyPrefix = QStringLiteral("destinations_http_index");
/// The key of the HTTP destination list: the main application's, or in the
/// launcher the selected product's ("destinations_http" + product code).
QString httpDestinationListKey();
/// The launcher's key of the chosen row of the selected product's list.
QString httpDestinationIndexKey();

/// Sets the variant for one scope and puts the previous one back.
class ScopedBuildVariant
{
public:
    explicit ScopedBuildVariant(BuildVariant variant);
    ~ScopedBuildVariant();
    ScopedBuildVariant(const ScopedBuildVariant &) = delete;
    ScopedBuildVariant &operator=(const ScopedBuildVariant &) = delete;

private:
    BuildVariant m_previous;
};
