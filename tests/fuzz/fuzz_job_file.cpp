// The job file's prologue: for any option string and any document length, the
// records read back as written (banner, option string, document length) in the
// 32-bit layout up to 2^31 - 1 bytes and in the 64-bit layout, with its leading
// file-type record, beyond. The first 8 input bytes are the document length
// (little-endian; a shorter input is padded with zeros), the rest the option string.

#include "FuzzSupport.h"

#include "Lobpress/jobs/JobFileFormat.h"

#include <QtEndian>

#include <cstring>

namespace {

/// Reads the job file's records in order, as the print server's tools do.
class RecordReader
{
public:
    explicit RecordReader(const QByteArray &bytes) : m_bytes(bytes) {}

    /// A 12-byte header, then \a bodyBytes of its body when it has one.
    bool read32(quint32 tag, quint64 size, const QByteArray &body)
    {
        if (remaining() < 12)
            return false;
        const bool header = u32(0) == tag && u32(4) == size && u32(8) == jobfile::kHeaderConstant;
        m_at += 12;
        return header && readBody(body);
    }

    /// A 24-byte header with its reserved words zero, then its body.
    bool read64(quint32 tag, quint64 size, const QByteArray &body)
    {
        if (remaining() < 24)
            return false;
        const bool header = u32(0) == tag && u32(4) == 0 && u64(8) == size && u32(16) == jobfile::kHeaderConstant
                            && u32(20) == 0;
        m_at += 24;
        return header && readBody(body);
    }

    bool atEnd() const { return m_at == m_bytes.size(); }

private:
    qsizetype remaining() const { return m_bytes.size() - m_at; }
    quint32 u32(qsizetype offset) const { return qFromLittleEndian<quint32>(m_bytes.constData() + m_at + offset); }
    quint64 u64(qsizetype offset) const { return qFromLittleEndian<quint64>(m_bytes.constData() + m_at + offset); }

    bool readBody(const QByteArray &body)
    {
        if (remaining() < body.size() || m_bytes.mid(m_at, body.size()) != body)
            return false;
        m_at += body.size();
        return true;
    }

    const QByteArray m_bytes;
    qsizetype m_at = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::setUp();
    unsigned char lengthBytes[8] = {};
    const size_t lengthSize = size < sizeof lengthBytes ? size : sizeof lengthBytes;
    if (lengthSize > 0)
        std::memcpy(lengthBytes, data, lengthSize);
    const quint64 documentLength = qFromLittleEndian<quint64>(lengthBytes);
    const QByteArray options = fuzz::bytes(data + lengthSize, size - lengthSize);

    const QByteArray prologue = jobfile::jobFilePrologue(options, documentLength);
    const QByteArray banner(jobfile::kBannerText);
    RecordReader reader(prologue);
    if (documentLength <= jobfile::kMax32BitDocumentLength) {
        FUZZ_CHECK(reader.read32(jobfile::kTagBanner, quint64(banner.size()), banner));
        FUZZ_CHECK(reader.read32(jobfile::kTagOptions, quint64(options.size()), options));
        FUZZ_CHECK(reader.read32(jobfile::kTagDocument, documentLength, QByteArray()));
    } else {
        const QByteArray fileType(jobfile::kFileTypeText);
        FUZZ_CHECK(reader.read32(jobfile::kTagFileType, quint64(fileType.size()), fileType));
        FUZZ_CHECK(reader.read64(jobfile::kTagBanner, quint64(banner.size()), banner));
        FUZZ_CHECK(reader.read64(jobfile::kTagOptions, quint64(options.size()), options));
        FUZZ_CHECK(reader.read64(jobfile::kTagDocument, documentLength, QByteArray()));
    }
    // The document's bytes follow the prologue directly.
    FUZZ_CHECK(reader.atEnd());
    return 0;
}
