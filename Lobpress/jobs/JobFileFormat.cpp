/*
 * Builds the part of a job file that comes before the document's bytes. jobFilePrologue() picks
 * the 32-bit or 64-bit form by the document's length, fills a header for each record and appends
 * its little-endian bytes, followed by the record's content.
 */
#include "Lobpress/jobs/JobFileFormat.h"

#include <QtEndian>

namespace jobfile {

void SetFFVer32(FFVer32 &header, quint32 tag, quint32 size)
{
    header.tag = tag;
    header.size = size;
    header.constant = kHeaderConstant;
}

void SetFFVer64(FFVer64 &header, quint32 tag, quint64 size)
{
    header.tag = tag;
    header.reserved1 = 0;
    header.size = size;
    header.constant = kHeaderConstant;
    header.reserved2 = 0;
}

namespace {
// Converts explicitly, so the bytes do not depend on the host: the tag 10001 (0x2711) becomes 11
// 27 00 00.
template <typename T> void appendLittle(QByteArray &out, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}
} // namespace

// Written field by field, not as a copy of the struct, so the file's layout of 12 bytes rests on
// this order of calls alone.
QByteArray toLittleEndianBytes(const FFVer32 &header)
{
    QByteArray out;
    appendLittle(out, header.tag);
    appendLittle(out, header.size);
    appendLittle(out, header.constant);
    return out;
}

QByteArray toLittleEndianBytes(const FFVer64 &header)
{
    QByteArray out;
    appendLittle(out, header.tag);
    // The reserved fields are written too: this one puts the size at offset 8, and the last one
    // fills the header up to 24 bytes.
    appendLittle(out, header.reserved1);
    appendLittle(out, header.size);
    appendLittle(out, header.constant);
    appendLittle(out, header.reserved2);
    return out;
}

QByteArray jobFilePrologue(const QByteArray &optionString, quint64 documentLength)
{
    const QByteArray banner(kBannerText);
    QByteArray out;
    // 2147483647 bytes still take this form; 2147483648 take the one below.
    if (documentLength <= kMax32BitDocumentLength) {
        FFVer32 header;
        SetFFVer32(header, kTagBanner, quint32(banner.size()));
        out += toLittleEndianBytes(header) + banner;
        SetFFVer32(header, kTagOptions, quint32(optionString.size()));
        out += toLittleEndianBytes(header) + optionString;
        // The document's record gets only its header here. The caller must append exactly
        // documentLength bytes after the prologue.
        SetFFVer32(header, kTagDocument, quint32(documentLength));
        out += toLittleEndianBytes(header);
        return out;
    }
    const QByteArray fileType(kFileTypeText);
    FFVer32 typeHeader;
    // This leading record keeps a 32-bit header even in the 64-bit form. The headers then take 12
    // + 3 * 24 = 84 bytes, against 36 in the short form.
    SetFFVer32(typeHeader, kTagFileType, quint32(fileType.size()));
    out += toLittleEndianBytes(typeHeader) + fileType;
    FFVer64 header;
    SetFFVer64(header, kTagBanner, quint64(banner.size()));
    out += toLittleEndianBytes(header) + banner;
    SetFFVer64(header, kTagOptions, quint64(optionString.size()));
    out += toLittleEndianBytes(header) + optionString;
    SetFFVer64(header, kTagDocument, documentLength);
    out += toLittleEndianBytes(header);
    return out;
}

} // namespace jobfile
