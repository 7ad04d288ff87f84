#pragma once
// Localized texts of the job tasks and the progress window. The application's
// Localizable table comes first; the job texts' own table ("Jobs") supplies the
// English texts that table does not have yet.

#include <QString>

namespace jobtext {

/// The localized text of \a key.
QString text(const QString &key);
/// The localized format of \a key with its "%@" replaced by \a argument.
QString format(const QString &key, const QString &argument);

} // namespace jobtext
