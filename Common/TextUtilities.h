#pragma once
// Small text services shared by every subsystem: percent-encoding for the print
// server's CGI requests, backslash escaping for droplet scripts, property-list
// text, classic (colon-separated) paths, byte lengths, file-name-safe texts and
// human-readable sizes. The table-driven escape converter is in
// StringEscapeConverter.h; type-ahead selection in a table is in
// ui/PartialStringSelection.h.

#include "platform/TextEncoding.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace platform {
class Bundle;
}

/// Percent-encodes \a text in \a encoding. ASCII letters, digits and "-._~" stay;
/// every other character becomes its bytes as "%XX" (upper-case hex). A text the
/// encoding cannot hold is encoded in its lossy form, failing that in UTF-8.
QString urlEncodedString(const QString &text, platform::TextEncoding encoding);

/// Percent-decodes \a text in \a encoding ("+" stays "+"). An invalid escape or
/// bytes that are not valid in the encoding log "### urlDecodedString: NOT DECODED"
/// and give \a text back unchanged.
QString urlDecodedString(const QString &text, platform::TextEncoding encoding);

/// Backslash escaping for a quoted script string: a double quote gets a backslash
/// in front, a backslash and a yen sign (U+00A5) each become two backslashes.
QString escape(const QString &text);
/// Removes every backslash, keeping the character after it.
QString unEscape(const QString &text);
/// The quoted script string of a text that must come back exactly, such as a path:
/// the text in double quotes, a backslash before each double quote and backslash.
/// A yen sign stays itself (escape() makes it a backslash, as the profile titles of
/// Japanese systems want).
QString scriptStringLiteral(const QString &text);

/// The text's UTF-8 bytes read as an XML property list; an invalid QVariant when
/// the text is not one.
QVariant restoreFromXMLString(const QString &text);
/// The dictionary as XML property-list text; a null QString when it holds values
/// a property list cannot hold.
QString xmlDescription(const QVariantMap &dictionary);

/// The dictionary stored in the resource \a inName of type "plist" in \a bundle;
/// nullopt when the bundle is null, the name empty, or the resource is missing or
/// not a dictionary.
std::optional<QVariantMap> dictionaryFromBundle(const platform::Bundle *bundle, const QString &inName);
/// The value for \a forKey in that dictionary; nullopt when the plist is missing.
/// (An absent key gives an invalid QVariant inside the optional.)
std::optional<QVariant> newDictionaryFromBundle(const platform::Bundle *bundle, const QString &inName,
                                                const QString &forKey);

/// Byte length of \a text in the system's default C-string encoding; for a text
/// that does not convert, the length of its lossy conversion.
qsizetype lengthByBytes(const QString &text);

/// A text: true only for "True" ignoring case. A number or bool: its truth value.
/// Anything else (including an invalid QVariant): false.
bool boolValueIfString(const QVariant &value);

/// The classic path of an existing file or folder: the volume name and every
/// folder name down to the item joined with ":", ending in ":" for a folder.
/// "" when nothing exists at \a posixPath.
QString toClassicPath(const QString &posixPath);
/// The name the classic path gives the volume that holds \a posixPath: the
/// volume's label when it has one, else the last component of its mount point;
/// the root volume is "Macintosh HD" unless LOBPRESS_ROOT_VOLUME_NAME says otherwise.
QString classicVolumeName(const QString &posixPath);

/// A copy of \a text in which each of \ / : ; , * ? " < > | is replaced by
/// \a replacement.
QString toAllowedForWindows(const QString &text, const QString &replacement);

/// A size for the progress window: "1023B", "1 KB", "1.0 MB", "1.5 GB".
QString SizeToString(quint64 bytes);

/// Whether \a text contains \a part.
bool isContain(const QString &text, const QString &part);

/// \a text with every occurrence of \a target replaced, ignoring case. A null text
/// gives a null text; a null or empty target, or a null replacement, gives \a text.
QString replaceOccurrencesOfString(const QString &text, const QString &target, const QString &replacement);

/// Where a leading number begins in \a text: past the leading white space, then
/// past an optional "+" or "-" sign.
struct LeadingSign
{
    qsizetype signAt = 0;   ///< the first character after the white space
    qsizetype digitsAt = 0; ///< the first character after the sign, if any
    bool negative = false;  ///< whether the sign was "-"
};
/// The start of the leading number in \a text; every numeric text reader shares it.
LeadingSign leadingSignOf(const QString &text);
