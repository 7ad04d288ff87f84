#pragma once
// DNS-SD browsing through the Avahi daemon (avahi-client over the system bus):
// the services of one type in the default domain and in every browse domain the
// daemon finds, each resolved once to its host and port. Avahi runs the search on
// its own thread (avahi's threaded poll); the browser hands typed values to the
// thread it lives on through queued calls, so its signals arrive there.
//
// A service counts once however many interfaces and protocols report it: found
// when its first instance appears, removed when its last one goes. When the daemon
// cannot be reached (no daemon, no system bus) or goes away, searchFailed() says
// why; services found before are reported removed first.
//
// Avahi gives each client a bounded number of objects (1024 by default) and
// refuses more: a network of thousands of services is resolved a few at a time
// (kMaxResolvers in flight, in the order found), never all at once. A resolve that
// fails (avahi gives up after a few seconds: a host slow to answer, a daemon busy
// with a large network), or whose resolver the daemon will not make (a D-Bus
// time-out), is tried again later, kResolveAttempts times in all.

#include <QHash>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <memory>

/// One service, as DNS-SD names it.
struct DnsSdService
{
    QString name;
    QString type;
    QString domain;

    friend bool operator==(const DnsSdService &, const DnsSdService &) = default;
};
Q_DECLARE_METATYPE(DnsSdService)

inline size_t qHash(const DnsSdService &service, size_t seed = 0)
{
    return qHashMulti(seed, service.name, service.type, service.domain);
}

class DnsSdBrowser : public QObject
{
    Q_OBJECT
public:
    /// The port an HTTP server listens on unless its service says otherwise.
    static constexpr quint16 kDefaultHttpPort = 80;
    /// The resolvers that run at one time.
    static constexpr size_t kMaxResolvers = 16;
    /// The resolves a service gets before it keeps its row without an address.
    static constexpr int kResolveAttempts = 3;

    explicit DnsSdBrowser(QObject *parent = nullptr);
    /// Stops the search (its thread is joined) before anything it uses goes.
    ~DnsSdBrowser() override;

    /// Starts browsing for \a serviceType (e.g. "_http._tcp"); once only. False, with
    /// searchFailed() already queued, when the daemon cannot be reached.
    bool start(const QString &serviceType);
    bool isRunning() const;

    /// "host" for the default HTTP port, else "host:port" ("[v6]:port" is never
    /// needed: hosts are DNS-SD host names).
    static QString serverAddress(const QString &hostName, quint16 port);

signals:
    void serviceFound(const DnsSdService &service);
    void serviceRemoved(const DnsSdService &service);
    /// The service's host name ("name.local") and port, once per service.
    void serviceResolved(const DnsSdService &service, const QString &hostName, quint16 port);
    /// The search cannot run or has stopped: the daemon's own words.
    void searchFailed(const QString &reason);

private:
    struct Search;
    std::unique_ptr<Search> m_search;
};
