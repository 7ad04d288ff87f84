#include "platform/UserDefaults.h"

#include "platform/Alert.h"
#include "platform/Bundle.h"
#include "platform/Plist.h"
#include "platform/SystemLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>
#include <optional>
#include <vector>

namespace platform {

namespace {
QMutex g_standardMutex;
std::unique_ptr<UserDefaults> g_standard;
std::vector<std::unique_ptr<UserDefaults>> g_retired; // references handed out stay valid

/// What happens to a domain file that exists but cannot be read.
enum class Unreadable {
    Report,   ///< logged only (another program's settings, read for a look)
    SetAside, ///< renamed beside itself and the user told: ours, about to be rewritten
};

/// A free name beside the file for its unreadable form: "<file>.unreadable", then
/// "<file>.unreadable-2" and on.
QString asidePath(const QString &path)
{
    QString aside = path + QStringLiteral(".unreadable");
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = path + QStringLiteral(".unreadable-%1").arg(n);
    return aside;
}

/// Tells the user later, on the main thread: never from inside a defaults call,
/// whose lock a modal alert's event loop could want again.
void tellSetAside(const QString &path, const QString &aside)
{
    AlertRequest request;
    request.style = AlertStyle::Warning;
    request.messageText = QStringLiteral("The settings could not be read.");
    request.informativeText = QStringLiteral("The settings file \"%1\" is damaged. It has been kept as \"%2\", and "
                                             "the settings start again from their defaults.")
                                  .arg(path, aside);
    if (QCoreApplication *application = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            application, [request] { runAlert(request); }, Qt::QueuedConnection);
    else
        runAlert(request);
}

/// The file's keys: empty when there is no file, nullopt when it cannot be read.
std::optional<QVariantMap> readDomainFile(const QString &path, Unreadable unreadable = Unreadable::Report)
{
    if (!QFileInfo::exists(path))
        return QVariantMap();
    QString error;
    auto map = plist::readDictionary(path, &error);
    if (map)
        return map;
    log::write(QStringLiteral("### fail to read defaults \"%1\" (%2)").arg(path, error));
    if (unreadable == Unreadable::SetAside) {
        // Taken as empty, the next save would write only this run's keys over it:
        // the file is kept for the user instead.
        const QString aside = asidePath(path);
        if (QFile::rename(path, aside)) {
            log::write(QStringLiteral("### unreadable defaults kept as \"%1\"").arg(aside));
            tellSetAside(path, aside);
        }
    }
    return std::nullopt;
}
} // namespace

struct UserDefaults::Private
{
    QString domain;
    QString path;
    mutable QMutex mutex;
    QVariantMap persistent;
    QVariantMap registered;
    QVariantMap changed; // keys set since the last save
    QStringList removed; // keys removed since the last save
    bool dirty = false;
};

UserDefaults &UserDefaults::standard()
{
    QMutexLocker lock(&g_standardMutex);
    if (!g_standard) {
        QString domain = Bundle::main().bundleIdentifier();
        if (domain.isEmpty())
            domain = QStringLiteral("com.orvanel.Lobpress");
        g_standard = std::make_unique<UserDefaults>(domain);
    }
    return *g_standard;
}

void UserDefaults::resetStandard()
{
    QMutexLocker lock(&g_standardMutex);
    if (g_standard)
        g_retired.push_back(std::move(g_standard));
}

UserDefaults::UserDefaults(const QString &domain) : d(std::make_unique<Private>())
{
    d->domain = domain;
    d->path = pathForDomain(domain);
    d->persistent = readDomainFile(d->path, Unreadable::SetAside).value_or(QVariantMap());
}

UserDefaults::~UserDefaults()
{
    synchronize();
}

QString UserDefaults::domain() const
{
    return d->domain;
}

QString UserDefaults::defaultsDirectory()
{
    if (const QByteArray env = qgetenv("LOBPRESS_DEFAULTS_DIR"); !env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/lobpress/defaults");
}

QString UserDefaults::pathForDomain(const QString &domain)
{
    // A domain is a reverse-DNS name; never let it walk out of the folder.
    QString safe = domain;
    safe.replace(QLatin1Char('/'), QLatin1Char('_'));
    if (safe.startsWith(QLatin1Char('.')))
        safe.prepend(QLatin1Char('_'));
    return defaultsDirectory() + QLatin1Char('/') + safe + QStringLiteral(".plist");
}

QVariant UserDefaults::objectForKey(const QString &key) const
{
    QMutexLocker lock(&d->mutex);
    if (auto it = d->persistent.constFind(key); it != d->persistent.constEnd())
        return *it;
    return d->registered.value(key);
}

bool UserDefaults::hasKey(const QString &key) const
{
    QMutexLocker lock(&d->mutex);
    return d->persistent.contains(key) || d->registered.contains(key);
}

QString UserDefaults::stringForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    switch (v.typeId()) {
    case QMetaType::QString: return v.toString();
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double: return v.toString();
    default: return QString();
    }
}

bool UserDefaults::boolForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        return s.compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0
               || s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s.toLongLong() != 0;
    }
    return v.toBool();
}

qlonglong UserDefaults::integerForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().toLongLong();
    return v.toLongLong();
}

double UserDefaults::doubleForKey(const QString &key) const
{
    return objectForKey(key).toDouble();
}

QVariantList UserDefaults::arrayForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    return v.typeId() == QMetaType::QVariantList ? v.toList() : QVariantList();
}

QVariantMap UserDefaults::dictionaryForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap();
}

void UserDefaults::setObject(const QString &key, const QVariant &value)
{
    if (!value.isValid()) {
        removeObject(key);
        return;
    }
    // A value that would not read back as it is would make every later save of the
    // domain fail: it is refused here, and what was kept under the key stays.
    if (const std::optional<QString> reason = plist::unwritableReason(QVariantMap{{key, value}})) {
        log::write(QStringLiteral("### refuse to keep \"%1\" in the defaults (%2)").arg(key, *reason));
        return;
    }
    QMutexLocker lock(&d->mutex);
    d->persistent.insert(key, value);
    d->changed.insert(key, value);
    d->removed.removeAll(key);
    d->dirty = true;
}

void UserDefaults::removeObject(const QString &key)
{
    QMutexLocker lock(&d->mutex);
    d->persistent.remove(key);
    d->changed.remove(key);
    if (!d->removed.contains(key))
        d->removed.append(key);
    d->dirty = true;
}

void UserDefaults::registerDefaults(const QVariantMap &defaults)
{
    QMutexLocker lock(&d->mutex);
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        d->registered.insert(it.key(), it.value());
}

bool UserDefaults::synchronize()
{
    QMutexLocker lock(&d->mutex);
    // Merge: what is on disk now (another process may have written), then our changes.
    // A file that cannot be read (kept aside) gives way to what this process holds.
    QVariantMap merged = readDomainFile(d->path, Unreadable::SetAside).value_or(d->persistent);
    if (!d->dirty) {
        d->persistent = merged;
        return true;
    }
    for (auto it = d->changed.cbegin(); it != d->changed.cend(); ++it)
        merged.insert(it.key(), it.value());
    for (const QString &k : std::as_const(d->removed))
        merged.remove(k);
    QDir().mkpath(QFileInfo(d->path).absolutePath());
    QString error;
    if (!plist::writeFile(d->path, merged, &error)) {
        log::write(QStringLiteral("### fail to save defaults \"%1\" (%2)").arg(d->path, error));
        return false;
    }
    d->persistent = merged;
    d->changed.clear();
    d->removed.clear();
    d->dirty = false;
    return true;
}

QVariantMap UserDefaults::persistentDomainForName(const QString &domain)
{
    return readDomainFile(pathForDomain(domain)).value_or(QVariantMap());
}

} // namespace platform
