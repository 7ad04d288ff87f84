#include "platform/UserDefaults.h"

#include "platform/Bundle.h"
#include "platform/Plist.h"
#include "platform/SystemLog.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>
#include <vector>

namespace platform {

namespace {
QMutex g_standardMutex;
std::unique_ptr<UserDefaults> g_standard;
std::vector<std::unique_ptr<UserDefaults>> g_retired; // references handed out stay valid

QVariantMap readDomainFile(const QString &path)
{
    if (!QFileInfo::exists(path))
        return {};
    QString error;
    auto map = plist::readDictionary(path, &error);
    if (!map) {
        log::write(QStringLiteral("### fail to read defaults \"%1\" (%2)").arg(path, error));
        return {};
    }
    return *map;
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
    d->persistent = readDomainFile(d->path);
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
    QVariantMap merged = readDomainFile(d->path);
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
    return readDomainFile(pathForDomain(domain));
}

} // namespace platform
