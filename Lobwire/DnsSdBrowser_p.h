#pragma once
// The browser's one seam for tests: the function that makes service resolvers.
// Avahi refuses to make one now and then (a D-Bus time-out while the daemon is
// busy, its object limit); a test puts a function in its place that refuses some,
// to see that the service is tried again.

#include <avahi-client/lookup.h>

namespace dnssd {

using ServiceResolverNew = AvahiServiceResolver *(*)(AvahiClient *, AvahiIfIndex, AvahiProtocol, const char *name,
                                                     const char *type, const char *domain, AvahiProtocol,
                                                     AvahiLookupFlags, AvahiServiceResolverCallback, void *);

/// Makes every later resolver of every browser with \a make (called on avahi's
/// thread); null puts avahi's own function back. Set it while no search runs.
void setServiceResolverNew(ServiceResolverNew make);

} // namespace dnssd
