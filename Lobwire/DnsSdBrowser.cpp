#include "Lobwire/DnsSdBrowser.h"
#include "Lobwire/DnsSdBrowser_p.h"

#include "platform/LogText.h"
#include "platform/SystemLog.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/thread-watch.h>
#include <avahi-common/timeval.h>

#include <QMetaObject>
#include <QSet>

#include <atomic>
#include <deque>
#include <map>
#include <set>
#include <tuple>
#include <utility>

namespace {

// Owners of the avahi-client handles, freed in the reverse order of their making.
struct ThreadedPollFree
{
    void operator()(AvahiThreadedPoll *poll) const { avahi_threaded_poll_free(poll); }
};
struct ClientFree
{
    void operator()(AvahiClient *client) const { avahi_client_free(client); }
};
struct DomainBrowserFree
{
    void operator()(AvahiDomainBrowser *browser) const { avahi_domain_browser_free(browser); }
};
struct ServiceBrowserFree
{
    void operator()(AvahiServiceBrowser *browser) const { avahi_service_browser_free(browser); }
};
struct ServiceResolverFree
{
    void operator()(AvahiServiceResolver *resolver) const { avahi_service_resolver_free(resolver); }
};
using ThreadedPollPtr = std::unique_ptr<AvahiThreadedPoll, ThreadedPollFree>;
using ClientPtr = std::unique_ptr<AvahiClient, ClientFree>;
using DomainBrowserPtr = std::unique_ptr<AvahiDomainBrowser, DomainBrowserFree>;
using ServiceBrowserPtr = std::unique_ptr<AvahiServiceBrowser, ServiceBrowserFree>;
using ServiceResolverPtr = std::unique_ptr<AvahiServiceResolver, ServiceResolverFree>;

/// The domain every search covers, whatever the domain browser reports.
const QString kDefaultDomain = QStringLiteral("local");

/// How long the search waits before it asks again for a resolver that the daemon
/// refused to make (when no running resolve ends sooner).
constexpr unsigned kResolverRetryDelayMs = 1000;

std::atomic<dnssd::ServiceResolverNew> g_serviceResolverNew = nullptr;

QString fromAvahi(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

QString errorText(int error)
{
    return QString::fromUtf8(avahi_strerror(error));
}

} // namespace

// The search's state lives on avahi's poll thread once the thread runs: only the
// callbacks touch it then, and they hand every outcome to the browser's thread.
struct DnsSdBrowser::Search
{
    struct ServiceLess
    {
        bool operator()(const DnsSdService &a, const DnsSdService &b) const
        {
            return std::tie(a.name, a.type, a.domain) < std::tie(b.name, b.type, b.domain);
        }
    };

    /// A found service waiting for its resolver, with what avahi needs to start it.
    struct PendingResolve
    {
        DnsSdService service;
        std::pair<int, int> instance;
        QByteArray name, type, domain;
        /// 1 for the first resolve, up to kResolveAttempts.
        int attempt = 1;
    };
    /// A resolver at work, with what it was started for (to start it again).
    struct RunningResolve
    {
        ServiceResolverPtr resolver;
        PendingResolve request;
    };

    explicit Search(DnsSdBrowser *browser) : owner(browser) {}
    ~Search()
    {
        // The callbacks end before the handles they use go.
        if (pollStarted)
            avahi_threaded_poll_stop(poll.get());
        if (retryTimeout) {
            const AvahiPoll *api = avahi_threaded_poll_get(poll.get());
            api->timeout_free(retryTimeout);
        }
        resolvers.clear();
        serviceBrowsers.clear();
        domainBrowser.reset();
        client.reset();
    }

    /// Runs \a call on the browser's thread, later: never inside an avahi callback.
    template <typename Call> void post(Call call)
    {
        QMetaObject::invokeMethod(owner, std::move(call), Qt::QueuedConnection);
    }

    bool browseDomain(const QString &domain)
    {
        if (!client || failed || browsedDomains.contains(domain))
            return true;
        const QByteArray domainBytes = domain.toUtf8();
        ServiceBrowserPtr browser(avahi_service_browser_new(client.get(), AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                                            serviceType.constData(), domainBytes.constData(),
                                                            AvahiLookupFlags(0), &Search::serviceEvent, this));
        if (!browser)
            return false;
        browsedDomains.insert(domain);
        serviceBrowsers.push_back(std::move(browser));
        return true;
    }

    void fail(const QString &reason)
    {
        if (failed)
            return;
        failed = true;
        platform::log::write(QStringLiteral("### ## DNS-SD search failed: %1").arg(reason));
        pending.clear();
        resolvers.clear();
        for (const auto &entry : instances) {
            const DnsSdService service = entry.first;
            post([target = owner, service] { emit target->serviceRemoved(service); });
        }
        instances.clear();
        post([target = owner, reason] { emit target->searchFailed(reason); });
    }

    static void clientEvent(AvahiClient *client, AvahiClientState state, void *context)
    {
        auto *search = static_cast<Search *>(context);
        if (state == AVAHI_CLIENT_FAILURE)
            search->fail(errorText(avahi_client_errno(client)));
    }

    static void domainEvent(AvahiDomainBrowser *browser, AvahiIfIndex, AvahiProtocol, AvahiBrowserEvent event,
                            const char *domain, AvahiLookupResultFlags, void *context)
    {
        auto *search = static_cast<Search *>(context);
        if (event == AVAHI_BROWSER_NEW && domain)
            search->browseDomain(fromAvahi(domain));
        else if (event == AVAHI_BROWSER_FAILURE)
            // Browse domains beyond the default one are a bonus: the search goes on.
            platform::log::write(QStringLiteral("### ## DNS-SD domain browser failed: %1")
                                     .arg(errorText(avahi_client_errno(avahi_domain_browser_get_client(browser)))));
    }

    static void serviceEvent(AvahiServiceBrowser *browser, AvahiIfIndex interface, AvahiProtocol protocol,
                             AvahiBrowserEvent event, const char *name, const char *type, const char *domain,
                             AvahiLookupResultFlags, void *context)
    {
        auto *search = static_cast<Search *>(context);
        if (event == AVAHI_BROWSER_FAILURE) {
            search->fail(errorText(avahi_client_errno(avahi_service_browser_get_client(browser))));
            return;
        }
        if (event != AVAHI_BROWSER_NEW && event != AVAHI_BROWSER_REMOVE)
            return;
        const DnsSdService service{fromAvahi(name), fromAvahi(type), fromAvahi(domain)};
        const std::pair<int, int> instance{interface, protocol};
        if (event == AVAHI_BROWSER_NEW)
            search->instanceAppeared(service, instance, name, type, domain);
        else
            search->instanceWent(service, instance);
    }

    void instanceAppeared(const DnsSdService &service, std::pair<int, int> instance, const char *name, const char *type,
                          const char *domain)
    {
        std::set<std::pair<int, int>> &seen = instances[service];
        const bool first = seen.empty();
        seen.insert(instance);
        if (!first)
            return;
        post([target = owner, service] { emit target->serviceFound(service); });
        pending.push_back(PendingResolve{service, instance, name, type, domain});
        startResolvers();
    }

    /// Starts resolvers for waiting services while fewer than kMaxResolvers run.
    void startResolvers()
    {
        while (!failed && resolvers.size() < kMaxResolvers && !pending.empty()) {
            const PendingResolve next = std::move(pending.front());
            pending.pop_front();
            const dnssd::ServiceResolverNew make = g_serviceResolverNew.load();
            ServiceResolverPtr resolver((make ? make : &avahi_service_resolver_new)(
                client.get(), next.instance.first, next.instance.second, next.name.constData(), next.type.constData(),
                next.domain.constData(), AVAHI_PROTO_UNSPEC, AvahiLookupFlags(0), &Search::resolverEvent, this));
            if (!resolver) {
                resolverRefused(next);
                return; // the daemon refuses now: ask again later, not at once
            }
            resolvers.emplace(next.service, RunningResolve{std::move(resolver), next});
        }
    }

    /// The daemon would not make a resolver (a D-Bus time-out while it is busy,
    /// its object limit): the service is tried again as a failed resolve is,
    /// behind the services waiting now, after a pause or when a running resolve
    /// ends, whichever comes first.
    void resolverRefused(const PendingResolve &request)
    {
        const QString reason = errorText(avahi_client_errno(client.get()));
        if (request.attempt >= kResolveAttempts) {
            // The service keeps its row without an address; say why.
            platform::log::write(QStringLiteral("### ## DNS-SD cannot resolve \"%1\": %2")
                                     .arg(platform::log::networkText(request.service.name), reason));
        } else {
            platform::log::write(QStringLiteral("### ## DNS-SD cannot resolve \"%1\" now, will try again: %2")
                                     .arg(platform::log::networkText(request.service.name), reason));
            PendingResolve again = request;
            ++again.attempt;
            pending.push_back(std::move(again));
        }
        if (!pending.empty())
            armRetry();
    }

    void armRetry()
    {
        timeval when{};
        avahi_elapse_time(&when, kResolverRetryDelayMs, 0);
        const AvahiPoll *api = avahi_threaded_poll_get(poll.get());
        if (retryTimeout)
            api->timeout_update(retryTimeout, &when);
        else
            retryTimeout = api->timeout_new(api, &when, &Search::retryEvent, this);
    }

    static void retryEvent(AvahiTimeout *timeout, void *context)
    {
        auto *search = static_cast<Search *>(context);
        Q_ASSERT(timeout == search->retryTimeout);
        const AvahiPoll *api = avahi_threaded_poll_get(search->poll.get());
        api->timeout_update(timeout, nullptr); // disarmed until the next refusal
        search->startResolvers();
    }

    void instanceWent(const DnsSdService &service, std::pair<int, int> instance)
    {
        const auto found = instances.find(service);
        if (found == instances.end())
            return;
        found->second.erase(instance);
        if (!found->second.empty())
            return;
        instances.erase(found);
        resolvers.erase(service);
        std::erase_if(pending, [&service](const PendingResolve &waiting) { return waiting.service == service; });
        startResolvers();
        post([target = owner, service] { emit target->serviceRemoved(service); });
    }

    static void resolverEvent(AvahiServiceResolver *resolver, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event,
                              const char *name, const char *type, const char *domain, const char *hostName,
                              const AvahiAddress *, uint16_t port, AvahiStringList *, AvahiLookupResultFlags,
                              void *context)
    {
        auto *search = static_cast<Search *>(context);
        const DnsSdService service{fromAvahi(name), fromAvahi(type), fromAvahi(domain)};
        const auto found = search->resolvers.find(service);
        if (found == search->resolvers.end() || found->second.resolver.get() != resolver)
            return;
        if (event == AVAHI_RESOLVER_FOUND) {
            const QString host = fromAvahi(hostName);
            search->post(
                [target = search->owner, service, host, port] { emit target->serviceResolved(service, host, port); });
        } else if (found->second.request.attempt < kResolveAttempts) {
            // Behind the services waiting now: a host that did not answer gets time.
            PendingResolve again = found->second.request;
            platform::log::write(QStringLiteral("### ## DNS-SD resolve of \"%1\" failed (try %2 of %3): tried again")
                                     .arg(platform::log::networkText(service.name))
                                     .arg(again.attempt)
                                     .arg(kResolveAttempts));
            ++again.attempt;
            search->pending.push_back(std::move(again));
        }
        // A service that cannot be resolved at all keeps its row without an address.
        search->resolvers.erase(found); // frees the resolver: avahi allows it from its callback
        search->startResolvers();
    }

    DnsSdBrowser *owner;
    QByteArray serviceType;
    bool pollStarted = false;
    /// Set on avahi's thread, read on the browser's.
    std::atomic_bool failed = false;
    QSet<QString> browsedDomains;
    /// Each service with the (interface, protocol) pairs that report it.
    std::map<DnsSdService, std::set<std::pair<int, int>>, ServiceLess> instances;
    // Declared in the order of making, so that they are freed in reverse.
    ThreadedPollPtr poll;
    ClientPtr client;
    DomainBrowserPtr domainBrowser;
    std::vector<ServiceBrowserPtr> serviceBrowsers;
    std::map<DnsSdService, RunningResolve, ServiceLess> resolvers;
    /// Found services whose resolver has not started yet, in the order found.
    std::deque<PendingResolve> pending;
    /// Asks again for resolvers the daemon refused; made at the first refusal.
    AvahiTimeout *retryTimeout = nullptr;
};

void dnssd::setServiceResolverNew(ServiceResolverNew make)
{
    g_serviceResolverNew = make;
}

DnsSdBrowser::DnsSdBrowser(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<DnsSdService>();
}

DnsSdBrowser::~DnsSdBrowser() = default;

bool DnsSdBrowser::isRunning() const
{
    return m_search && m_search->pollStarted && !m_search->failed;
}

bool DnsSdBrowser::start(const QString &serviceType)
{
    if (m_search)
        return isRunning();
    m_search = std::make_unique<Search>(this);
    Search &search = *m_search;
    search.serviceType = serviceType.toUtf8();
    search.poll.reset(avahi_threaded_poll_new());
    if (!search.poll) {
        search.fail(errorText(AVAHI_ERR_NO_MEMORY));
        return false;
    }
    int error = AVAHI_OK;
    // No AVAHI_CLIENT_NO_FAIL: without a daemon the search ends at once with its reason.
    search.client.reset(avahi_client_new(avahi_threaded_poll_get(search.poll.get()), AvahiClientFlags(0),
                                         &Search::clientEvent, &search, &error));
    if (!search.client) {
        search.fail(errorText(error));
        return false;
    }
    if (search.failed)
        return false;
    if (!search.browseDomain(kDefaultDomain)) {
        search.fail(errorText(avahi_client_errno(search.client.get())));
        return false;
    }
    search.domainBrowser.reset(avahi_domain_browser_new(search.client.get(), AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                                        nullptr, AVAHI_DOMAIN_BROWSER_BROWSE, AvahiLookupFlags(0),
                                                        &Search::domainEvent, &search));
    if (avahi_threaded_poll_start(search.poll.get()) < 0) {
        search.fail(QStringLiteral("cannot start the search thread"));
        return false;
    }
    search.pollStarted = true;
    return true;
}

QString DnsSdBrowser::serverAddress(const QString &hostName, quint16 port)
{
    if (hostName.isEmpty() || port == kDefaultHttpPort || port == 0)
        return hostName;
    return QStringLiteral("%1:%2").arg(hostName).arg(port);
}
