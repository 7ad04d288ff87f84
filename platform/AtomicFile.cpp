/*
 * Replaces a file's content in one step with an unbuffered QSaveFile.
 */
#include "platform/AtomicFile.h"

#include <QSaveFile>

namespace platform::atomicfile {

bool open(QSaveFile &file)
{
    return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

bool write(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    // A short write counts as a failure, so commit() runs only after all the bytes went out.
    if (open(file) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    file.cancelWriting();
    return false;
}

} // namespace platform::atomicfile
