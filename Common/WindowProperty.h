#pragma once
// The dynamic property (a QObject *) through which a headless window controller
// names its view, so that a sheet the controller opens finds the window it belongs
// on. Controllers set it (LazyWindow); views read it (ui/WindowHost).

namespace lobpress {

inline constexpr const char *kWindowProperty = "lobpressWindow";

} // namespace lobpress
