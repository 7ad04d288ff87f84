#pragma once
// Bundle access every subsystem uses.

#include <QString>

namespace platform {
class Bundle;
}

/// The application's main bundle.
platform::Bundle &BSPrincipalBundle();

/// The main bundle's text for `key` in Localizable.strings; the key itself when there
/// is no entry. The comment is for translators only.
QString BSLocalizedString(const QString &key, const QString &comment = QString());

/// The same for a key written in the source as a plain (Latin-1) C string.
QString BSLocalizedString(const char *key);
