/*
 * Claims a D-Bus name so that one process serves the session's requests, and turns incoming method
 * calls into a queue for the program's handlers. handleMessage checks the caller and the
 * arguments, answers, and puts the request in the inbox; drain later empties the inbox from the
 * event loop in order of arrival. A successful reply therefore means that a request was accepted,
 * not that it has been carried out. Requests that come before setHandlers wait in the inbox. The
 * bus object is registered before the name and withdrawn after it.
 */
#include "platform/sessionbus/SingleInstance.h"

#include "platform/sessionbus/DropCommand.h"
#include "platform/SystemLog.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDBusVirtualObject>
#include <QDir>
#include <QPointer>
#include <QUrl>
#include <deque>
#include <unistd.h>
#include <variant>

namespace lobpress {

const QString InstanceAddress::applicationInterface = QStringLiteral("org.freedesktop.Application");
const QString InstanceAddress::dropFilesMethod = QStringLiteral("DropFiles");
const QString InstanceAddress::quitAction = QStringLiteral("quit");

InstanceAddress::InstanceAddress(const QString &bundleIdentifier) : serviceName(bundleIdentifier)
{
    // An object path separates its parts with slashes and may not contain a hyphen, so
    // "org.my-app.Tool" becomes "/org/my_app/Tool". Sender and receiver both derive their
    // addresses here and so agree on them.
    QString path = bundleIdentifier;
    path.replace(QLatin1Char('.'), QLatin1Char('/')).replace(QLatin1Char('-'), QLatin1Char('_'));
    objectPath = QLatin1Char('/') + path;
    scriptingInterface = bundleIdentifier + QStringLiteral(".Scripting");
}

namespace {

const QString kInvalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
const QString kAccessDenied = QStringLiteral("org.freedesktop.DBus.Error.AccessDenied");
const QString kUnknownMethod = QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod");

// Answered by the bus library from introspect(): the description below, the
// standard interfaces and the child nodes.
const QStringList kStandardInterfaces = {QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                         QStringLiteral("org.freedesktop.DBus.Properties")};

/// A path from the bus names a document only when it is absolute: a relative one
/// would be taken in this program's own working folder, not the caller's.
bool isAbsoluteDocumentPath(const QString &path)
{
    return !path.isEmpty() && QDir::isAbsolutePath(path);
}

QString introspectionXml(const InstanceAddress &address)
{
    // The signatures given here must stay in step with the ones handleMessage compares as text; a
    // method added in one place needs the other as well.
    return QStringLiteral(
               "  <interface name=\"org.freedesktop.Application\">\n"
               "    <method name=\"Activate\"><arg type=\"a{sv}\" name=\"platform_data\" direction=\"in\"/></method>\n"
               "    <method name=\"Open\"><arg type=\"as\" name=\"uris\" direction=\"in\"/>"
               "<arg type=\"a{sv}\" name=\"platform_data\" direction=\"in\"/></method>\n"
               "    <method name=\"ActivateAction\"><arg type=\"s\" name=\"action_name\" direction=\"in\"/>"
               "<arg type=\"av\" name=\"parameter\" direction=\"in\"/>"
               "<arg type=\"a{sv}\" name=\"platform_data\" direction=\"in\"/></method>\n"
               "  </interface>\n"
               "  <interface name=\"%1\">\n"
               "    <method name=\"DropFiles\"><arg type=\"a{sv}\" name=\"arguments\" direction=\"in\"/></method>\n"
               "  </interface>\n")
        .arg(address.scriptingInterface);
}

// The request types own their values, because drain handles them after the bus message has been
// answered.
struct OpenRequest
{
    QStringList paths;
};
struct DropRequest
{
    QVariantMap arguments;
};
struct ActivateRequest
{};
struct QuitRequest
{};
using Request = std::variant<OpenRequest, DropRequest, ActivateRequest, QuitRequest>;

} // namespace

// As a virtual object it receives the raw messages for its path, which lets handleMessage compare
// exact signatures and choose the error name of each refusal.
struct SingleInstance::Private : public QDBusVirtualObject
{
    explicit Private(SingleInstance *owner, const QString &id, const QDBusConnection &c)
        : q(owner), address(id), connection(c)
    {}

    SingleInstance *q;
    InstanceAddress address;
    QDBusConnection connection;
    Role role = Role::NoBus;
    // Kept apart from the role, because the object is registered before it is known whether the
    // name can be had.
    bool objectRegistered = false;
    InstanceHandlers handlers;
    // Oldest request at the front.
    std::deque<Request> inbox;
    // True for the whole of drain, including any nested event loop a handler runs.
    bool draining = false;

    QString introspect(const QString &path) const override
    {
        return path == address.objectPath ? introspectionXml(address) : QString();
    }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &conn) override;

    bool callerIsSameUser(const QDBusMessage &message, const QDBusConnection &conn) const;
    void reply(const QDBusMessage &message, const QDBusConnection &conn, const QString &errorName = QString(),
               const QString &errorText = QString()) const;
    void enqueue(std::vector<Request> requests);
    void drain();
    /// Documents of earlier requests are waiting in the inbox or being handed on.
    bool documentRequestsPending() const
    {
        // The request being handled has already left the inbox, so the flag stands in for it,
        // whatever its kind.
        if (draining)
            return true;
        // Waiting activate and quit requests do not count, as they carry no documents.
        for (const Request &r : inbox) {
            if (std::holds_alternative<OpenRequest>(r) || std::holds_alternative<DropRequest>(r))
                return true;
        }
        return false;
    }
};

bool SingleInstance::Private::callerIsSameUser(const QDBusMessage &message, const QDBusConnection &conn) const
{
    const QString sender = message.service();
    // A call from this very connection is delivered locally and is ours.
    if (sender.isEmpty() || sender == conn.baseService())
        return true;
    // The bus itself assigns the sender's unique name and reports the user behind it, so nothing
    // the caller writes in the message decides this. A failed query, for example because the
    // caller has already left the bus, counts as another user.
    const QDBusReply<uint> uid = conn.interface()->serviceUid(sender);
    return uid.isValid() && uid.value() == ::getuid();
}

void SingleInstance::Private::reply(const QDBusMessage &message, const QDBusConnection &conn, const QString &errorName,
                                    const QString &errorText) const
{
    // A caller may mark its message as wanting no reply; then errors are not sent either. An empty
    // error name means success.
    if (message.isReplyRequired()) {
        conn.send(errorName.isEmpty() ? message.createReply() : message.createErrorReply(errorName, errorText));
    }
}

bool SingleInstance::Private::handleMessage(const QDBusMessage &message, const QDBusConnection &conn)
{
    if (message.path() != address.objectPath)
        return false;
    const QString interface = message.interface();
    const QString member = message.member();
    const QString signature = message.signature();

    // Comes before any look at the method, so introspection and property calls from other users
    // are refused as well.
    if (!callerIsSameUser(message, conn)) {
        platform::log::write(QStringLiteral("### ## request from another user refused: ") + message.service());
        reply(message, conn, kAccessDenied, QStringLiteral("Lobpress serves only its own user."));
        return true;
    }
    // Returning false leaves the message to the bus library, which answers these interfaces
    // itself.
    if (kStandardInterfaces.contains(interface))
        return false;

    // D-Bus allows a call without an interface name; such a call is matched by member and
    // signature alone, here and for the drop command below.
    const bool isApplication = interface == InstanceAddress::applicationInterface || interface.isEmpty();
    if (isApplication && member == QLatin1String("Activate") && signature == QLatin1String("a{sv}")) {
        reply(message, conn);
        enqueue({ActivateRequest{}});
        return true;
    }
    if (isApplication && member == QLatin1String("Open") && signature == QLatin1String("asa{sv}")) {
        const QStringList uris = message.arguments().value(0).toStringList();
        QStringList paths;
        paths.reserve(uris.size());
        for (const QString &uri : uris) {
            const QUrl url(uri);
            if (!url.isLocalFile() || !isAbsoluteDocumentPath(url.toLocalFile())) {
                reply(message, conn, kInvalidArgs, QStringLiteral("Not an absolute file URI: %1").arg(uri));
                return true;
            }
            paths.append(url.toLocalFile());
        }
        reply(message, conn);
        enqueue({OpenRequest{std::move(paths)}});
        return true;
    }
    // The signature reads as the action name (s), its parameters (av) and the platform data
    // (a{sv}); only the name is used.
    if (isApplication && member == QLatin1String("ActivateAction") && signature == QLatin1String("sava{sv}")) {
        const QString name = message.arguments().value(0).toString();
        if (name != InstanceAddress::quitAction) {
            reply(message, conn, kInvalidArgs, QStringLiteral("Unknown action: %1").arg(name));
            return true;
        }
        reply(message, conn);
        enqueue({QuitRequest{}});
        return true;
    }
    const bool isScripting = interface == address.scriptingInterface || interface.isEmpty();
    if (isScripting && member == InstanceAddress::dropFilesMethod && signature == QLatin1String("a{sv}")) {
        // The dictionary arrives still marshalled as a QDBusArgument, so a plain toMap() would not
        // do.
        const QVariantMap raw = qdbus_cast<QVariantMap>(message.arguments().value(0));
        QString error;
        const QVariantMap arguments = SingleInstance::checkDropArguments(raw, &error);
        // The error text decides, not the returned map: a drop command with no arguments is valid
        // and gives an empty map too.
        if (!error.isEmpty()) {
            reply(message, conn, kInvalidArgs, error);
            return true;
        }
        // The program is asked while the caller still waits, because after a successful reply a
        // refusal could no longer reach it. Without this handler, each command that passed the
        // check is accepted.
        if (handlers.admitDrop) {
            const QString refusal = handlers.admitDrop(documentRequestsPending());
            if (!refusal.isEmpty()) {
                reply(message, conn, drop::RefusedErrorName, refusal);
                return true;
            }
        }
        reply(message, conn);
        enqueue({DropRequest{arguments}});
        return true;
    }
    // Also reached by a known method with the wrong signature. Returning true afterwards keeps the
    // library from adding an answer of its own.
    reply(message, conn, kUnknownMethod,
          QStringLiteral("No method %1.%2 with signature \"%3\"").arg(interface, member, signature));
    return true;
}

void SingleInstance::Private::enqueue(std::vector<Request> requests)
{
    // The list may be empty: setHandlers passes none just to have a drain scheduled.
    for (Request &r : requests)
        inbox.push_back(std::move(r));
    // Handing on happens from the event loop, after the reply has left, so a caller
    // never waits for an alert that a document raises.
    QPointer<SingleInstance> guard(q);
    // Each call queues a drain of its own. When the first one has already emptied the inbox, the
    // later ones find nothing to do.
    QMetaObject::invokeMethod(
        q,
        [guard] {
            if (guard)
                guard->d->drain();
        },
        Qt::QueuedConnection);
}

void SingleInstance::Private::drain()
{
    // An alert shown while a request is handled runs a nested event loop; requests
    // that arrive meanwhile wait here so that the order of arrival holds.
    if (draining || !handlers.openFiles)
        return;
    // Without the openFiles handler the inbox is left untouched above, so early requests are kept
    // until setHandlers; the other handlers are optional, and a request for a missing one is
    // discarded.
    draining = true;
    // The inbox is looked at afresh on each pass, so requests queued by a nested event loop are
    // handled by this same loop, after the earlier ones.
    while (!inbox.empty()) {
        // Taken out before its handler runs, because the handler may let new requests into the
        // inbox meanwhile.
        Request request = std::move(inbox.front());
        inbox.pop_front();
        if (auto *open = std::get_if<OpenRequest>(&request)) {
            handlers.openFiles(open->paths);
        } else if (auto *drop = std::get_if<DropRequest>(&request)) {
            if (handlers.dropFiles)
                handlers.dropFiles(drop->arguments);
        } else if (std::holds_alternative<ActivateRequest>(request)) {
            if (handlers.activate)
                handlers.activate();
        } else if (handlers.quit) {
            // Only a QuitRequest is left at this point. A new kind of Request needs a branch of
            // its own above, or it would end up here and quit the program.
            handlers.quit();
        }
    }
    draining = false;
}

SingleInstance::SingleInstance(const QString &bundleIdentifier, const QDBusConnection &connection, QObject *parent)
    : QObject(parent), d(std::make_unique<Private>(this, bundleIdentifier, connection))
{}

SingleInstance::~SingleInstance()
{
    // The reverse of the order in registerInstance: the name goes first, so no caller finds the
    // name without its object. Only a primary instance owns the name.
    if (d->role == Role::Primary)
        d->connection.interface()->unregisterService(d->address.serviceName);
    if (d->objectRegistered)
        d->connection.unregisterObject(d->address.objectPath);
}

SingleInstance::Role SingleInstance::registerInstance()
{
    // Calling again as primary changes nothing. After Secondary or NoBus the whole attempt is
    // repeated, so a process can take the name once its owner has gone.
    if (d->role == Role::Primary)
        return d->role;
    if (!d->connection.isConnected() || !d->connection.interface()) {
        d->role = Role::NoBus;
        return d->role;
    }
    // The object is there before the name, so a caller who sees the name finds it.
    if (!d->objectRegistered)
        d->objectRegistered = d->connection.registerVirtualObject(d->address.objectPath, d.get());
    if (!d->objectRegistered) {
        platform::log::write(QStringLiteral("### ## cannot register ") + d->address.objectPath);
        d->role = Role::NoBus;
        return d->role;
    }
    // DontQueueService makes the bus answer at once when the name is taken, instead of lining this
    // process up to inherit it later; DontAllowReplacement keeps a later process from taking it
    // over.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = d->connection.interface()->registerService(
        d->address.serviceName, QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        d->role = Role::Primary;
    } else {
        // Without the name the object is withdrawn, and clearing the flag lets a later attempt
        // register it again.
        d->connection.unregisterObject(d->address.objectPath);
        d->objectRegistered = false;
        // A valid reply that does not grant the name means another process owns it; an invalid one
        // means the bus could not answer.
        d->role = reply.isValid() ? Role::Secondary : Role::NoBus;
    }
    return d->role;
}

void SingleInstance::setHandlers(InstanceHandlers handlers)
{
    d->handlers = std::move(handlers);
    // Drains that ran before the handlers were set returned without touching the inbox, so a new
    // one has to be scheduled. The waiting requests are then handled from the event loop, not
    // inside this call.
    if (!d->inbox.empty())
        d->enqueue({});
}

SingleInstance::Role SingleInstance::role() const
{
    return d->role;
}

const InstanceAddress &SingleInstance::address() const
{
    return d->address;
}

// Used by the sender before sending and by the receiver on arrival, so both apply the same rules.
// It stops at the first fault and then returns an empty map, never a partial one.
QVariantMap SingleInstance::checkDropArguments(const QVariantMap &arguments, QString *error)
{
    QVariantMap checked;
    const auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return QVariantMap();
    };
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it) {
        const QString &key = it.key();
        const QVariant &value = it.value();
        // Types are compared exactly and nothing is converted: a switch given as the number 1 is
        // refused.
        const int type = value.typeId();
        if (key == drop::FilePathListKey) {
            if (type != QMetaType::QStringList)
                return fail(QStringLiteral("\"%1\" must be a list of paths (as)").arg(key));
            // An empty list passes and is kept as an empty list; an empty path inside a list is
            // refused.
            for (const QString &path : value.toStringList()) {
                if (!isAbsoluteDocumentPath(path))
                    return fail(QStringLiteral("\"%1\" must hold absolute paths: \"%2\"").arg(key, path));
            }
            checked.insert(key, value);
            continue;
        }
        // The document list had to be dealt with above, since parameterForKey does not know its
        // key.
        const drop::Parameter *parameter = drop::parameterForKey(key);
        if (!parameter)
            return fail(QStringLiteral("Unknown drop argument \"%1\"").arg(key));
        switch (parameter->type) {
        case drop::ValueType::Text:
            if (type != QMetaType::QString)
                return fail(QStringLiteral("\"%1\" must be text (s)").arg(key));
            checked.insert(key, value);
            break;
        case drop::ValueType::Switch:
            if (type != QMetaType::Bool)
                return fail(QStringLiteral("\"%1\" must be a boolean (b)").arg(key));
            checked.insert(key, value);
            break;
        case drop::ValueType::Integer:
            // Only "currentTab", which every droplet carries and nothing uses.
            if (type != QMetaType::Int && type != QMetaType::UInt && type != QMetaType::LongLong)
                return fail(QStringLiteral("\"%1\" must be an integer (i)").arg(key));
            // Checked but not copied: toPrinter "A" with currentTab 0 comes back as toPrinter
            // alone. LongLong is accepted because script integers have that type on the sending
            // side.
            break;
        }
    }
    // Cleared on success, so a caller can test the text even if it held an older message.
    if (error)
        error->clear();
    return checked;
}

} // namespace lobpress
