#pragma once
// The login name of the user the process runs as.

#include <QString>

namespace platform {

/// The password database's name for the effective user, or $USER when it has no
/// entry. Safe on any thread: option strings are built on job worker threads.
QString loginName();

} // namespace platform
