#pragma once
// Replacing a file's whole content so that it ends either all new or all old.
// QSaveFile writes a copy beside the file and renames it into place; but through
// its write buffer, a write that fails in commit's final flush (a full disk, a
// file-size limit) goes unreported, and a cut-short copy replaces a good file.
// Opened unbuffered, every write reports its own failure and commit then leaves
// the old file in place.

#include <QByteArray>
#include <QString>

class QSaveFile;

namespace platform::atomicfile {

/// Opens `file` for writing so that every failed write is seen (see above).
bool open(QSaveFile &file);

/// Writes the bytes as the whole new content of `path`, or leaves the file as it
/// was and answers false, with why in *error.
bool write(const QString &path, const QByteArray &bytes, QString *error = nullptr);

} // namespace platform::atomicfile
