#pragma once
// The printer-list hand-off file that tells a product's Lobpress its destination:
// <varTmp>/__VKTL_PRINTER_LIST__<yyyyMMddHHmmss><tenths>, the destination's text
// form in UTF-8 without a line end. Lobpress takes it as the first opened path.
//
// The folder is shared by every user, so the file is created 0600 by this user
// and never through a symbolic link: the text goes into a fresh private temporary
// file first, which is then linked under its final name. link() fails when the
// name exists (a file, a link, anything), so a second write in the same tenth of a
// second gets its own name (a "-2", "-3" ... suffix) and no file is ever replaced
// or seen half written. When all those names are taken (another user can make them
// first), a suffix of random characters follows.

#include <QDateTime>
#include <QString>
#include <functional>

namespace lobgate {

class PrinterListHandOff
{
public:
    /// The file name's prefix (the reader looks for the path prefix ending in "_").
    static inline const QString kFileNamePrefix = QStringLiteral("__VKTL_PRINTER_LIST__");
    /// Time-stamped names tried before names of random characters.
    static constexpr int kMaxNameAttempts = 100;

    using Clock = std::function<QDateTime()>;

    struct Result
    {
        bool ok = false;
        QString path;  ///< the file written
        QString error; ///< why not, in words (empty when ok)
    };

    /// Writes into `folder` (the platform's /var/tmp when empty); the clock gives the
    /// time stamp (the current local time when unset).
    explicit PrinterListHandOff(QString folder = QString(), Clock clock = Clock());

    /// "yyyyMMddHHmmss" and one digit of tenths of a second.
    static QString timeStamp(const QDateTime &when);

    /// Writes the text. Empty text is refused: the product would open with no
    /// destination.
    Result write(const QString &content) const;

private:
    QString m_folder;
    Clock m_clock;
};

} // namespace lobgate
