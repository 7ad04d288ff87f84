#pragma once
// A favorite: a saved set of print options (server tag form) with a comment, kept
// as one .pfj file. The format, LF line ends:
//
//   <version>\n            "2" when written; 0 to 2 are read
//   <device type>\n        4 in Lobpress; must match the reader's device type
//   <encoding code>\n      version 2 and later, one digit (table below)
//   Comment=<comment>\n    optional when read
//   key=value\t\t ...      option pairs, no line end after the last one
//
// Encoding codes: 2 EUC-JP, 3 code page 1252, 4 GBK (code page 936),
// 5 UTF-8, 0 everything else. A file with code 0, with any code we do not know,
// or without an encoding line (versions 0 and 1) is read as Shift JIS (code page
// 932), as the launcher writes it. Code 5 is ours: files written in UTF-8 say so,
// so their non-ASCII comments and values read back unchanged.

#include "platform/TextEncoding.h"

#include <QString>
#include <QVariantMap>

class FavoriteFile
{
public:
    /// The file extension, without the dot.
    static constexpr const char *kExtension = "pfj";
    /// The highest format version read, and the one written.
    static constexpr int kFormatVersion = 2;
    /// The encoding code of UTF-8 text.
    static constexpr int kUTF8EncodingCode = 5;

    /// A record made in memory: version 0, device type 0, encoding 0, no comment,
    /// no options.
    FavoriteFile() = default;

    /// A record read from the file; it must carry the configuration service's
    /// device type (destinationIotType()). version() is -1 when the file is not a
    /// readable favorite; never throws.
    static FavoriteFile favoriteFileWithContentsOfFile(const QString &path);
    /// The same with the device type that the file must carry.
    static FavoriteFile favoriteFileWithContentsOfFile(const QString &path, int requiredDeviceType);

    /// Writes the comment and options as a version-2 file with the configuration
    /// service's device type and server text encoding (4 and UTF-8 in Lobpress).
    /// false when nothing or not everything could be written (a text that would
    /// break the format or that the encoding cannot hold, a comment, option name or
    /// value longer than the reader takes (255, 127 and 512 bytes), a file that
    /// cannot be written); an existing file is then left as it was.
    bool writeToFile(const QString &path) const;
    /// The same with the writer's device type and server text encoding.
    bool writeToFile(const QString &path, int deviceType, platform::TextEncoding encoding) const;

    int version() const { return m_version; }
    void setVersion(int version) { m_version = version; }
    int iotType() const { return m_iotType; }
    void setIotType(int iotType) { m_iotType = iotType; }
    int encoding() const { return m_encoding; }
    void setEncoding(int encoding) { m_encoding = encoding; }

    /// The comment; a null QString when none was read.
    QString comment() const { return m_comment; }
    /// A null text is ignored.
    void setComment(const QString &comment);
    /// Option tag to value: texts when read; texts, numbers or bools when set.
    QVariantMap options() const { return m_options; }
    void setOptions(const QVariantMap &options) { m_options = options; }

    /// Whether the path ends with ".pfj" (case-sensitive).
    static bool hasExtension(const QString &path);
    /// The path with ".pfj" appended; a null path gives a null path.
    static QString stringByAppendingExtension(const QString &path);
    /// The last path component without its extension; null for a null path.
    static QString nameWithPath(const QString &path);
    /// folder/name.pfj; null when either is null.
    static QString pathWithName(const QString &name, const QString &folder);
    /// The name followed by " (Classic)".
    static QString nameAppendingClassic(const QString &name);

    /// The encoding code of a text encoding, and the text encoding of a code.
    static int favoriteLangCodeFromEncoding(platform::TextEncoding encoding);
    static platform::TextEncoding encodingFromFavoriteLangCode(int code);

private:
    void readFromFile(const QString &path, int requiredDeviceType);
    bool parse(const QByteArray &contents, int allowVersion, int deviceType);
    void resetToUnread();

    int m_version = 0;
    int m_iotType = 0;
    int m_encoding = 0;
    QString m_comment;
    QVariantMap m_options;
};
