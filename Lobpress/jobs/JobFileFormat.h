#pragma once
// The .jbf job file: little-endian tagged records holding a banner, the option
// string in its TAB form and the raw document. Documents of 2^31 bytes and more get
// 64-bit record headers and a leading file-type record. Nothing reads these files
// back; the print server's tools do.

#include <QByteArray>
#include <QtGlobal>

namespace jobfile {

/// Record tags.
constexpr quint32 kTagFileType = 10008;
constexpr quint32 kTagBanner = 10001;
constexpr quint32 kTagOptions = 10007;
constexpr quint32 kTagDocument = 10005;
/// The constant every record header carries.
constexpr quint32 kHeaderConstant = 4096;
/// The longest document that still gets 32-bit record headers.
constexpr quint64 kMax32BitDocumentLength = 2147483647ULL;

constexpr char kFileTypeText[] = "FILE_TYPE=VKTL_JOB_FILE_VERSION=1000";
constexpr char kBannerText[] = "I am Lobpress(MacOS X). SaveJob method (format version=4.0).";

/// The 12-byte header (host order in memory).
struct FFVer32
{
    quint32 tag = 0;
    quint32 size = 0;
    quint32 constant = 0;
};
/// The 24-byte header (host order in memory).
struct FFVer64
{
    quint32 tag = 0;
    quint32 reserved1 = 0;
    quint64 size = 0;
    quint32 constant = 0;
    quint32 reserved2 = 0;
};

void SetFFVer32(FFVer32 &header, quint32 tag, quint32 size);
void SetFFVer64(FFVer64 &header, quint32 tag, quint64 size);

/// The header's bytes as written to the file (little-endian).
QByteArray toLittleEndianBytes(const FFVer32 &header);
QByteArray toLittleEndianBytes(const FFVer64 &header);

/// Everything that precedes the document bytes in a job file for a document of
/// \a documentLength bytes with the given option string.
QByteArray jobFilePrologue(const QByteArray &optionString, quint64 documentLength);

} // namespace jobfile
