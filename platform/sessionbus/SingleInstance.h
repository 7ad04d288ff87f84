#pragma once
// One Lobpress per user session. The first instance owns a well-known name on the
// D-Bus session bus, made from the bundle identifier, and offers at the matching
// object path:
//   - org.freedesktop.Application: Activate, Open (absolute file URIs, handed on
//     together and in order) and ActivateAction ("quit");
//   - <bundle identifier>.Scripting: DropFiles(a{sv}), the "drop files" command with
//     its argument dictionary (see LobpressAppDelegate::doScriptCommand()).
// org.freedesktop.DBus.Introspectable describes both, so that gdbus, busctl and
// d-feet can call them. Relative paths are refused: they would resolve against
// this program's working folder, not the caller's.
// Requests are answered at once and then handed on in arrival order on the main
// thread; a request that arrives while an earlier one still shows an alert waits
// behind it. A drop the application will not take now is answered with the error
// drop::RefusedErrorName. Only callers of the same user are served.

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace lobpress {

/// The names one bundle identifier gives on the bus.
struct InstanceAddress
{
    explicit InstanceAddress(const QString &bundleIdentifier);
    QString serviceName;                       ///< the bundle identifier
    QString objectPath;                        ///< "/" + identifier with "." as "/"
    QString scriptingInterface;                ///< identifier + ".Scripting"
    static const QString applicationInterface; ///< "org.freedesktop.Application"
    static const QString dropFilesMethod;      ///< "DropFiles"
    static const QString quitAction;           ///< "quit"
};

/// What the running instance does with what arrives.
struct InstanceHandlers
{
    /// The documents of one Open, in order (absolute paths).
    std::function<void(const QStringList &paths)> openFiles;
    std::function<void(const QVariantMap &arguments)> dropFiles;
    /// Asked as a drop command arrives, before it is answered: the reason (for the
    /// user) it is refused, or empty when it is taken. `earlierArrivalsPending` tells
    /// that documents of earlier requests are still being handed on. Without it
    /// every well-formed drop is taken.
    std::function<QString(bool earlierArrivalsPending)> admitDrop;
    std::function<void()> activate;
    std::function<void()> quit;
};

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Role {
        Primary,   ///< this process owns the name and serves requests
        Secondary, ///< another process owns it
        NoBus,     ///< no session bus: run alone, without hand-over
    };

    explicit SingleInstance(const QString &bundleIdentifier,
                            const QDBusConnection &connection = QDBusConnection::sessionBus(),
                            QObject *parent = nullptr);
    ~SingleInstance() override;

    /// Tries to become the instance. Handlers may be set before or after; requests
    /// that arrive before the handlers are set wait for them.
    Role registerInstance();
    void setHandlers(InstanceHandlers handlers);
    Role role() const;
    const InstanceAddress &address() const;

    /// Checks a "drop files" argument dictionary: known keys with their types
    /// (DropCommand.h; "filePathList" a list of absolute paths; "currentTab" is
    /// dropped). Answers the dictionary to hand on; on failure `error` names the
    /// offending key and the result is empty.
    static QVariantMap checkDropArguments(const QVariantMap &arguments, QString *error);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace lobpress
