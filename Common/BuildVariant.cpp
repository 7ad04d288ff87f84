#include "Common/BuildVariant.h"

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

ScopedBuildVariant::ScopedBuildVariant(BuildVariant variant) : m_previous(current())
{
    current() = std::move(variant);
}

ScopedBuildVariant::~ScopedBuildVariant()
{
    current() = std::move(m_previous);
}
