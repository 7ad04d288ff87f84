#pragma once
// Every test program runs in a private world: its settings roots (user and machine
// Library, user defaults, /var/tmp hand-off folder, XDG config) live in one
// temporary folder made at start and removed at exit, and its main bundle is the
// built Lobpress.app.

#include <QByteArray>
#include <QString>

namespace testenv {

/// The temporary root of this test program.
QString root();
/// Points the settings roots (user and machine Library, user defaults, the /var/tmp
/// hand-off folder, XDG config) at folders below root(); child processes inherit them.
void usePrivateSettingsRoots();
/// A fresh empty folder below root(), for one test.
QString freshDirectory(const QString &name);
/// Writes the file whole (its folders made first); false when it cannot be written.
bool writeFile(const QString &path, const QByteArray &bytes);
/// The built Lobpress.app.
QString bundleDirectory();
/// A free TCP port on 127.0.0.1 (bound and released; race-free enough for tests).
int freePort();
/// Absolute path of a program on PATH, or empty.
QString findProgram(const QString &name);

/// Sets an environment variable for one scope (a null value unsets it) and puts
/// back what was there, set or not, when the scope ends. The one way tests change
/// the environment.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QByteArray &value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

    /// Changes the value again within the same scope; the end still restores the
    /// value from before the scope.
    void set(const QByteArray &value);

private:
    const char *m_name;
    bool m_wasSet;
    QByteArray m_old;
};

} // namespace testenv
