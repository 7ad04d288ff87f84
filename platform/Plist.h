#pragma once
// XML property lists. Values map onto Qt's variants:
//   dict -> QVariantMap, array -> QVariantList, string -> QString,
//   integer -> qlonglong, real -> double, true/false -> bool,
//   date -> QDateTime (UTC), data -> QByteArray.
// Bool, integer, real and text stay distinct through a read/write round trip.
// External entities and DTDs are never resolved or loaded.

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

namespace platform::plist {

/// Parses XML plist text. nullopt (and a reason in *error) when it is not a plist.
std::optional<QVariant> parse(const QByteArray &xml, QString *error = nullptr);

/// Reads a plist file. nullopt when the file is missing, unreadable or malformed.
std::optional<QVariant> readFile(const QString &path, QString *error = nullptr);

/// Convenience: the file's top-level dictionary, or nullopt when it is none.
std::optional<QVariantMap> readDictionary(const QString &path, QString *error = nullptr);

/// readDictionary() for files read again and again, such as a bundle's resources:
/// the file is read each time, and parsed only when its bytes differ from those last
/// parsed for the path, so a changed file is never answered from the cache. Safe to
/// call from any thread.
std::optional<QVariantMap> readDictionaryCached(const QString &path, QString *error = nullptr);

/// The first character of the text that XML cannot carry, even as a character
/// reference: a control other than TAB, LF and CR, U+FFFE, U+FFFF, or half of a
/// surrogate pair (given as that code unit); nullopt when there is none.
std::optional<char32_t> firstUnwritableCharacter(const QString &text);

/// Why the value cannot be written so that it reads back the same, or nullopt when
/// it can: text (a key or a string) holding a character XML cannot carry (a control
/// other than TAB, LF and CR, U+FFFE, U+FFFF, half a surrogate pair), named with
/// its code point and its place, or containers nested too deep. Every other
/// character, noncharacters included, reads back as written.
std::optional<QString> unwritableReason(const QVariant &value);

/// Serialises a value as an XML plist document (UTF-8, with the standard header).
/// Values that have no plist form (null variants, unknown types) or that
/// unwritableReason() refuses fail before anything is written: nullopt.
std::optional<QByteArray> serialize(const QVariant &value, QString *error = nullptr);

/// Writes a plist file atomically (a temporary file beside it, then rename).
bool writeFile(const QString &path, const QVariant &value, QString *error = nullptr);

} // namespace platform::plist
