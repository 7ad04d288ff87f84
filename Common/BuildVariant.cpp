/*
 * Holds the one build variant of the process in a function-local static and answers the policy,
 * product code and settings keys from it. Both the setter and the scoped class go through
 * install(), which asserts that the policy's two text keys are set. Nothing here locks, so the
 * variant must be in place before other threads read it.
 */
#include "Common/BuildVariant.h"

#include "Common/AppPreference.h"

namespace {
BuildVariant &current()
{
    static BuildVariant variant;
    return variant;
}

/// Takes \a variant as the process's: the policy's texts are keys the windows look up.
void install(BuildVariant variant)
{
    Q_ASSERT(variant.policy.selectPrinterButtonKey && variant.policy.noPrinterListReplyMessageKey);
    current() = std::move(variant);
}
} // namespace

const BuildVariant &buildVariant()
{
    return current();
}

const VariantPolicy &variantPolicy()
{
    return current().policy;
}

void setBuildVariant(BuildVariant variant)
{
    install(std::move(variant));
}

QString launcherSelectedProductCode()
{
    const BuildVariant &variant = current();
    return variant.selectedProductCode ? variant.selectedProductCode() : QString();
}

QString httpDestinationListKey()
{
    // With per-product settings and no selected product, the null code adds nothing and the plain
    // key results.
    if (!current().policy.settingsPerProduct)
        return AppPreference::kDestinationsHttpKey;
    return AppPreference::kDestinationsHttpKey + launcherSelectedProductCode();
}

QString httpDestinationIndexKey()
{
    return kDestinationsHttpIndexKeyPrefix + launcherSelectedProductCode();
}

ScopedBuildVariant::ScopedBuildVariant(BuildVariant variant) : m_previous(current())
{
    install(std::move(variant));
}

ScopedBuildVariant::~ScopedBuildVariant()
{
    current() = std::move(m_previous);
}
