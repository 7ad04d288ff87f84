#pragma once
// User defaults: one XML plist per domain (bundle identifier) in the user
// defaults folder, $XDG_CONFIG_HOME/lobpress/defaults/<domain>.plist (moved by
// LOBPRESS_DEFAULTS_DIR). Registered defaults live in memory only. Saves are atomic.
// A domain file that cannot be read is never written over: it is renamed beside
// itself ("<file>.unreadable") and the user is told, on the main thread.
// Thread-safe: every access takes one lock.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>

namespace platform {

class UserDefaults
{
public:
    /// The defaults of the running program's bundle identifier.
    static UserDefaults &standard();
    /// Drops the standard instance (tests that move the defaults folder).
    static void resetStandard();

    explicit UserDefaults(const QString &domain);
    ~UserDefaults();

    QString domain() const;
    /// The file that holds this domain.
    static QString pathForDomain(const QString &domain);
    /// The folder that holds every domain's file.
    static QString defaultsDirectory();

    QVariant objectForKey(const QString &key) const;   ///< persistent, then registered
    QString stringForKey(const QString &key) const;    ///< null when absent or not text (numbers answer their text)
    bool boolForKey(const QString &key) const;         ///< false when absent; "YES"/"1" texts count
    qlonglong integerForKey(const QString &key) const; ///< 0 when absent
    double doubleForKey(const QString &key) const;
    QVariantList arrayForKey(const QString &key) const;
    QVariantMap dictionaryForKey(const QString &key) const;
    bool hasKey(const QString &key) const; ///< persistent or registered

    /// A null variant removes the key. A value that would not read back as it is
    /// (plist::unwritableReason) is refused with a log line; the key keeps its value.
    void setObject(const QString &key, const QVariant &value);
    void removeObject(const QString &key);
    void registerDefaults(const QVariantMap &defaults);

    /// Writes pending changes and re-reads changes made by others. false on failure.
    bool synchronize();

    /// The persistent domain as stored on disk, read fresh (another program's settings).
    static QVariantMap persistentDomainForName(const QString &domain);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
