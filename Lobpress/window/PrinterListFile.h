#pragma once
// The printer-list hand-off file that the launcher writes before it opens Lobpress:
// "__VKTL_PRINTER_LIST_" files in the platform's /var/tmp folder, UTF-8 text whose
// line 0 is the destination's text form. The folder is shared by every user, so a
// file is taken only when it is a regular file of ours (no symbolic link) of a
// bounded size whose first line names a destination.

#include <QString>
#include <QStringList>

namespace lobpress::window {

class PrinterListFile
{
public:
    /// The largest hand-off file taken (a destination line is well below 1 KiB).
    static constexpr qint64 kMaxBytes = 64 * 1024;

    /// What reading gave.
    struct Result
    {
        bool ok = false;
        /// The text split at every "\n" (a final line end gives a last, empty line).
        QStringList lines;
        /// Why the file was refused (a sentence for the user), empty when ok.
        QString error;
    };

    /// The path prefix that marks a hand-off file: <varTmp>/__VKTL_PRINTER_LIST_.
    static QString pathPrefix();
    /// Whether the path begins with the prefix (plain, case-sensitive).
    static bool isPrinterListPath(const QString &path);
    /// Reads and checks the file.
    static Result read(const QString &path);
};

} // namespace lobpress::window
