#pragma once
// libcurl as our HTTP exchanges use it (the CGI request wrapper and the SOAP
// transport): the library set up once per process, easy handles and header lists
// owned where they are made, and the options every exchange shares. Header-only,
// so that only the libraries that speak HTTP link libcurl.

#include <QByteArray>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace platform::curl {

/// curl_global_init, once for the process, before the first handle.
inline void ensureGlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter
{
    void operator()(CURL *easy) const { curl_easy_cleanup(easy); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;

/// A fresh easy handle; null when libcurl cannot make one.
inline Easy makeEasy()
{
    ensureGlobalInit();
    return Easy(curl_easy_init());
}

/// The request headers of one exchange; curl reads the list until the exchange ends.
class HeaderList
{
public:
    /// Appends one "Name: value" line; false when memory ran out (the list is kept).
    bool append(const QByteArray &line)
    {
        curl_slist *grown = curl_slist_append(m_list.get(), line.constData());
        if (!grown)
            return false;
        (void)m_list.release(); // curl_slist_append returned the same list, grown
        m_list.reset(grown);
        return true;
    }

    /// Ends the list with empty "Accept:" and "Expect:" lines, which keep curl from
    /// adding its own: our headers go out alone and in our order.
    bool withoutCurlDefaults() { return append("Accept:") && append("Expect:"); }

    curl_slist *get() const { return m_list.get(); }

private:
    struct Deleter
    {
        void operator()(curl_slist *list) const { curl_slist_free_all(list); }
    };
    std::unique_ptr<curl_slist, Deleter> m_list;
};

/// What every exchange of ours shares: plain HTTP only, no redirects followed, no
/// signals (exchanges run on worker threads), and the given headers.
inline void setUpExchange(CURL *easy, const QByteArray &url, const HeaderList &headers)
{
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());
}

/// A POST of \a body, sent from the caller's buffer without a copy: the body must
/// outlive the exchange.
inline void setPostBody(CURL *easy, const QByteArray &body)
{
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
}

} // namespace platform::curl
