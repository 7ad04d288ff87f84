#include "Common/BuildVariant.h"

#include "Common/AppPreference.h"

namespace {
BuildVariant &current()
{
    static BuildVariant variant;
    return variant;
}
} // namespace

const BuildVariant &buildVariant()
{
    return current();
}

void setBuildVariant(BuildVariant variant)
{
    current() = std::move(variant);
}

QString launcherSelectedProductCode()
{
    const BuildVariant &variant = current();
    return variant.selectedProductCode ? variant.selectedProductCode() : QString();
}

QString httpDestinationListKey()
{
    if (!current().isLauncher())
        return AppPreference::kDestinationsHttpKey;
    return AppPreference::kDestinationsHttpKey + launcherSelectedProductCode();
}

QString httpDestinationIndexKey()
{
    return kDestinationsHttpIndexKeyPrefix + launcherSelectedProductCode();
}

ScopedBuildVariant::ScopedBuildVariant(BuildVariant variant) : m_previous(current())
{
    current() = std::move(variant);
}

ScopedBuildVariant::~ScopedBuildVariant()
{
    current() = std::move(m_previous);
}
