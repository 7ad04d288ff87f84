#include "Lobgate/core/LauncherHttpLimits.h"

namespace lobgate {

void useLauncherReadLimits()
{
    OVHTTPRequest::setDefaultReadLimits(kLauncherReadLimits);
}

} // namespace lobgate
