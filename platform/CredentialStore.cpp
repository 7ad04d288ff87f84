#include "platform/CredentialStore.h"

#include "platform/SystemLog.h"

// libsecret's headers use "signals" as an identifier, which Qt's keyword macros break.
#undef signals
#include <libsecret/secret.h>

#include <QMutex>
#include <QMutexLocker>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::credentials {

namespace {

constexpr auto kSchemaName = "org.lobpress.Password";
constexpr int kMaxAttributes = 32; // SecretSchema holds a fixed array of 32

// Calls into libsecret are serialised: its synchronous API runs a private main loop.
// The state below is guarded by it too.
QMutex g_mutex;

// A Secret Service that stops answering would otherwise hold the caller (the main
// thread, while destinations load) for the bus's own time-outs, 25 s per step.
constexpr std::chrono::milliseconds kCallTimeout{5000};
// After a call ran out of time the service is not asked again for this long: each
// further call would only wait out the same time-out (one per saved destination).
constexpr std::chrono::seconds kQuietAfterTimeout{30};

using Clock = std::chrono::steady_clock;
std::optional<Clock::time_point> g_quietUntil;
// One log line per stretch of failures; a call that reaches the service ends it.
bool g_failureLogged = false;

struct GErrorOwner
{
    GError *error = nullptr;
    ~GErrorOwner()
    {
        if (error)
            g_error_free(error);
    }
    QString message() const { return error ? QString::fromUtf8(error->message) : QString(); }
};

// The schema names exactly the attributes of the request, so any identity the
// callers choose can be stored; the schema name keeps our items apart from others'.
struct Schema
{
    SecretSchema schema{};
    std::vector<QByteArray> names;

    explicit Schema(const Attributes &attributes)
    {
        schema.name = kSchemaName;
        schema.flags = SECRET_SCHEMA_NONE;
        names.reserve(attributes.size());
        int i = 0;
        for (auto it = attributes.cbegin(); it != attributes.cend() && i < kMaxAttributes; ++it, ++i) {
            names.push_back(it.key().toUtf8());
            schema.attributes[i].name = names.back().constData();
            schema.attributes[i].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        }
    }
};

// One call's view of the attributes: the schema naming them and the table holding
// them, both pointing into storage that lives as long as the request.
struct Request
{
    Schema schema;
    std::vector<QByteArray> storage;
    GHashTable *table;

    explicit Request(const Attributes &attributes)
        : schema(attributes), table(g_hash_table_new(g_str_hash, g_str_equal))
    {
        storage.reserve(size_t(attributes.size()) * 2);
        for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
            storage.push_back(it.key().toUtf8());
            const char *k = storage.back().constData();
            storage.push_back(it.value().toUtf8());
            const char *v = storage.back().constData();
            g_hash_table_insert(table, const_cast<char *>(k), const_cast<char *>(v));
        }
    }
    ~Request() { g_hash_table_unref(table); }
    Request(const Request &) = delete;
    Request &operator=(const Request &) = delete;
};

bool busPresent()
{
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
}

// Cancels the call it guards once the call has taken kCallTimeout. libsecret's
// synchronous calls honour their cancellable at every step (connecting, opening a
// session, searching, reading), so the call returns soon after.
class CallDeadline
{
public:
    CallDeadline()
        : m_cancellable(g_cancellable_new()), m_watch([this] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (!m_done.wait_for(lock, kCallTimeout, [this] { return m_finished; })) {
                  m_expired = true;
                  g_cancellable_cancel(m_cancellable);
              }
          })
    {}
    ~CallDeadline()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_watch.join();
        g_object_unref(m_cancellable);
    }
    CallDeadline(const CallDeadline &) = delete;
    CallDeadline &operator=(const CallDeadline &) = delete;

    GCancellable *cancellable() const { return m_cancellable; }
    bool expired()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_expired;
    }

private:
    GCancellable *m_cancellable;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    bool m_expired = false;
    std::thread m_watch; // last: it starts once the members it reads exist
};

// What a call that reached the service, or failed to, leaves behind. Call with
// g_mutex held. Never logs the secret, only the reason.
void noteAnswered()
{
    g_failureLogged = false;
}

void noteFailure(const char *operation, CallDeadline &deadline, const GErrorOwner &err)
{
    const bool timedOut = deadline.expired();
    if (timedOut)
        g_quietUntil = Clock::now() + kQuietAfterTimeout;
    if (g_failureLogged)
        return;
    g_failureLogged = true;
    const QString reason = timedOut ? QStringLiteral("the Secret Service did not answer within %1 s")
                                          .arg(std::chrono::duration_cast<std::chrono::seconds>(kCallTimeout).count())
                                    : err.message();
    log::write(QStringLiteral("### credential store: %1 failed: %2").arg(QLatin1String(operation), reason));
}

// True while a service that ran out of time is left alone. Call with g_mutex held.
bool isQuiet()
{
    if (!g_quietUntil)
        return false;
    if (Clock::now() < *g_quietUntil)
        return true;
    g_quietUntil.reset();
    return false;
}

// What every call checks before it talks to the service; nullopt when it may go on.
std::optional<Status> precheck(const Attributes &attributes)
{
    if (attributes.isEmpty() || attributes.size() > kMaxAttributes)
        return Status::Failed;
    if (!busPresent())
        return Status::Unavailable;
    return std::nullopt;
}

} // namespace

bool isAvailable()
{
    if (!busPresent())
        return false;
    QMutexLocker lock(&g_mutex);
    if (isQuiet())
        return false;
    CallDeadline deadline;
    GErrorOwner err;
    SecretService *service = secret_service_get_sync(SECRET_SERVICE_NONE, deadline.cancellable(), &err.error);
    if (!service) {
        noteFailure("connecting", deadline, err);
        return false;
    }
    noteAnswered();
    g_object_unref(service);
    return true;
}

Status store(const Attributes &attributes, const QString &label, const QString &password)
{
    if (const auto refused = precheck(attributes))
        return *refused;
    QMutexLocker lock(&g_mutex);
    if (isQuiet())
        return Status::Unavailable;
    Request request(attributes);
    const QByteArray secret = password.toUtf8();
    CallDeadline deadline;
    GErrorOwner err;
    const gboolean ok = secret_password_storev_sync(&request.schema.schema, request.table, SECRET_COLLECTION_DEFAULT,
                                                    label.toUtf8().constData(), secret.constData(),
                                                    deadline.cancellable(), &err.error);
    if (!ok) {
        noteFailure("storing", deadline, err);
        return Status::Unavailable;
    }
    noteAnswered();
    return Status::Ok;
}

std::optional<QString> find(const Attributes &attributes, Status *status)
{
    auto set = [&](Status s) {
        if (status)
            *status = s;
    };
    if (const auto refused = precheck(attributes)) {
        set(*refused);
        return std::nullopt;
    }
    QMutexLocker lock(&g_mutex);
    if (isQuiet()) {
        set(Status::Unavailable);
        return std::nullopt;
    }
    Request request(attributes);
    CallDeadline deadline;
    GErrorOwner err;
    gchar *secret = secret_password_lookupv_sync(&request.schema.schema, request.table, deadline.cancellable(),
                                                 &err.error);
    if (err.error) {
        noteFailure("looking up", deadline, err);
        set(Status::Unavailable);
        return std::nullopt;
    }
    noteAnswered();
    if (!secret) {
        set(Status::NotFound);
        return std::nullopt;
    }
    const QString out = QString::fromUtf8(secret);
    secret_password_free(secret);
    set(Status::Ok);
    return out;
}

Status remove(const Attributes &attributes)
{
    if (const auto refused = precheck(attributes))
        return *refused;
    QMutexLocker lock(&g_mutex);
    if (isQuiet())
        return Status::Unavailable;
    Request request(attributes);
    CallDeadline deadline;
    GErrorOwner err;
    const gboolean removed = secret_password_clearv_sync(&request.schema.schema, request.table, deadline.cancellable(),
                                                         &err.error);
    if (err.error) {
        noteFailure("removing", deadline, err);
        return Status::Unavailable;
    }
    noteAnswered();
    return removed ? Status::Ok : Status::NotFound;
}

} // namespace platform::credentials
