#pragma once
// The credential store: passwords kept by the desktop's Secret Service (libsecret).
// An item is identified by a set of text attributes; the schema is ours
// ("org.lobpress.Password"). Without a Secret Service nothing is stored (Status
// tells so) and nothing is ever written in the clear.
// Thread-safe. A call blocks until the service answers, for a few seconds at most:
// a service that does not answer in time makes the call Unavailable (nothing is
// stored or removed), is logged once, and is left alone for a while, during which
// calls answer Unavailable at once.

#include <QMap>
#include <QString>
#include <optional>

namespace platform::credentials {

using Attributes = QMap<QString, QString>;

enum class Status { Ok, NotFound, Unavailable, Failed };

/// Whether a Secret Service answers on the session bus.
bool isAvailable();

Status store(const Attributes &attributes, const QString &label, const QString &password);
/// The password, nullopt when none is stored or the service is unavailable (*status tells).
std::optional<QString> find(const Attributes &attributes, Status *status = nullptr);
/// Removes the matching items; NotFound when there were none.
Status remove(const Attributes &attributes);

} // namespace platform::credentials
