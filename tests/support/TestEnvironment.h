#pragma once
// Every test program runs in a private world: its settings roots (user and machine
// Library, user defaults, /var/tmp hand-off folder, XDG config) live in one
// temporary folder made at start and removed at exit, and its main bundle is the
// built Lobpress.app.

#include <QString>

namespace testenv {

/// The temporary root of this test program.
QString root();
/// A fresh empty folder below root(), for one test.
QString freshDirectory(const QString &name);
/// The built Lobpress.app.
QString bundleDirectory();
/// A free TCP port on 127.0.0.1 (bound and released; race-free enough for tests).
int freePort();
/// Absolute path of a program on PATH, or empty.
QString findProgram(const QString &name);

} // namespace testenv
