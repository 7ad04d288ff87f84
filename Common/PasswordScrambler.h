#pragma once
// The scrambler of secure (password) option values: a keyed running-sum cipher
// over ASCII bytes with a random start byte, written as lower-case hexadecimal.
// Saved settings, favorites and droplet scripts carry values in this form, so
// every reader and writer must use the same key: secureValueKey().

#include <QByteArray>
#include <QString>
#include <optional>

/// The user-defaults key that holds the key text of secure option values.
inline constexpr const char *kSecureValueKeyDefault = "SecureValueKey";
/// Its registered default; values saved by earlier releases were scrambled with it.
inline constexpr const char *kDefaultSecureValueKey = "gravelpeak=sumo_flit";

/// The key text of secure option values, from the user defaults (registered with
/// the built-in default on first use).
QString secureValueKey();

/// Scrambles \a plain with \a key. A null QString when either text holds a
/// character outside ASCII (such a text is refused rather than scrambled as "").
QString encryptString(const QString &key, const QString &plain);

/// Unscrambles \a scrambled with \a key. A null QString when the text is not an
/// even number of hexadecimal digits (at least two), when the key is not ASCII,
/// or when the unscrambled bytes are not ASCII (a wrong key, as a rule).
QString decryptString(const QString &key, const QString &scrambled);

/// Byte-level scrambling: \a plain and \a key are ASCII bytes (an empty key acts
/// as one zero byte); the answer is 2 + 2n lower-case hexadecimal digits.
QByteArray Encryption(const QByteArray &key, const QByteArray &plain);
/// Byte-level unscrambling; nullopt for malformed hexadecimal or non-ASCII output.
/// Zero bytes add nothing to the result.
std::optional<QByteArray> Decryption(const QByteArray &key, const QByteArray &scrambled);

/// A text from NUL-terminated ASCII bytes; a null QString for null or non-ASCII input.
QString stringByCString(const char *bytes);

/// The output size (with room for the terminating NUL) for a text of \a n bytes.
constexpr qsizetype encryptionBufLen(qsizetype n)
{
    return 2 * n + 3;
}
