#pragma once
// The launcher's values of the shared code's variant policy: every way its build of
// the destination records, settings and windows differs from the main
// application's. The wiring sets them once at start (useLauncherVariant); the
// launcher's tests set the same values.

#include "Common/VariantPolicy.h"

namespace lobgate {

/// The launcher speaks to print servers in code page 932.
inline constexpr platform::TextEncoding kLauncherServerEncoding = platform::TextEncoding::ShiftJIS;

VariantPolicy launcherPolicy();

} // namespace lobgate
