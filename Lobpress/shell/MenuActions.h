#pragma once
// The main menu's action names, shared with the launcher (Common/MenuActions.h).

#include "Common/MenuActions.h"

namespace lobpress {
namespace menuaction = ::menuaction;
} // namespace lobpress
