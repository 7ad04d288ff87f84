#pragma once
// The proxy and login rows of the two HTTP destination forms (the destination
// dialog and the add-destination window's HTTP tab): which of them the user may
// edit follows from the two boxes, in one way for both.

struct HttpProxyRowsEnabled
{
    bool proxyFields = false;       ///< proxy host and port
    bool useAuthentication = false; ///< the "authentication" box
    bool loginFields = false;       ///< user name and password
};

/// `useProxyEnabled`: the "use proxy" box itself may be clicked (no request runs).
/// The login follows the two boxes alone: it stays editable while a request runs.
constexpr HttpProxyRowsEnabled httpProxyRowsEnabled(bool useProxy, bool useProxyEnabled, bool useAuthentication)
{
    const bool proxyOn = useProxy && useProxyEnabled;
    return {proxyOn, proxyOn, useAuthentication && useProxy};
}
