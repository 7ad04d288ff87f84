#include "platform/CredentialStore.h"

#include "platform/SystemLog.h"

// libsecret's headers use "signals" as an identifier, which Qt's keyword macros break.
#undef signals
#include <libsecret/secret.h>

#include <QMutex>
#include <QMutexLocker>
#include <vector>

namespace platform::credentials {

namespace {

constexpr auto kSchemaName = "org.lobpress.Password";
constexpr int kMaxAttributes = 32; // SecretSchema holds a fixed array of 32

// Calls into libsecret are serialised: its synchronous API runs a private main loop.
QMutex g_mutex;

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

    explicit Request(const Attributes &attributes) : schema(attributes), table(g_hash_table_new(g_str_hash, g_str_equal))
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
    GErrorOwner err;
    SecretService *service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &err.error);
    if (!service)
        return false;
    g_object_unref(service);
    return true;
}

Status store(const Attributes &attributes, const QString &label, const QString &password)
{
    if (const auto refused = precheck(attributes))
        return *refused;
    QMutexLocker lock(&g_mutex);
    Request request(attributes);
    const QByteArray secret = password.toUtf8();
    GErrorOwner err;
    const gboolean ok = secret_password_storev_sync(&request.schema.schema, request.table, SECRET_COLLECTION_DEFAULT,
                                                    label.toUtf8().constData(), secret.constData(), nullptr,
                                                    &err.error);
    if (!ok) {
        // The reason only: never the secret.
        log::write(QStringLiteral("### credential store: %1").arg(err.message()));
        return Status::Unavailable;
    }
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
    Request request(attributes);
    GErrorOwner err;
    gchar *secret = secret_password_lookupv_sync(&request.schema.schema, request.table, nullptr, &err.error);
    if (err.error) {
        set(Status::Unavailable);
        return std::nullopt;
    }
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
    Request request(attributes);
    GErrorOwner err;
    const gboolean removed = secret_password_clearv_sync(&request.schema.schema, request.table, nullptr, &err.error);
    if (err.error)
        return Status::Unavailable;
    return removed ? Status::Ok : Status::NotFound;
}

} // namespace platform::credentials
