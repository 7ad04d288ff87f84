#pragma once
// A job's document as the job tasks read it. It is opened without blocking and only
// when it is a regular file: a FIFO, device or socket would hang the worker in
// open() or read() or never end. Its length is measured once and is the job's
// length from then on: a document cut or grown after that fails the job instead of
// passing for a shorter or longer one.

#include "platform/UniqueFd.h"

#include <QString>
#include <QtGlobal>

#include <memory>

class JobDocument
{
public:
    /// The document at \a path, open for reading; null when it does not exist, cannot
    /// be opened or is not a regular file.
    static std::unique_ptr<JobDocument> open(const QString &path);

    JobDocument(const JobDocument &) = delete;
    JobDocument &operator=(const JobDocument &) = delete;

    /// Measures the document, makes that its length and starts reading at offset 0.
    quint64 measure();
    quint64 length() const { return m_length; }
    /// Bytes read so far: the offset of the next read.
    quint64 position() const { return m_position; }

    /// Whether \a path leads to this document (another name or a link included).
    bool isSameFileAs(const QString &path) const;

    /// Reads exactly \a size bytes; false when the document ends before them (it was
    /// cut) or a read fails.
    bool readExactly(char *data, qint64 size);
    /// After the last byte of its length: whether the document ends there. False when
    /// it has grown or cannot be read there.
    bool endsAtItsLength();

private:
    explicit JobDocument(platform::UniqueFd fd) : m_fd(std::move(fd)) {}

    platform::UniqueFd m_fd;
    quint64 m_length = 0;
    quint64 m_position = 0;
};
