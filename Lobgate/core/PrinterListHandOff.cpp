#include "Lobgate/core/PrinterListHandOff.h"

#include "platform/SafeFile.h"
#include "platform/SettingsFolders.h"
#include "platform/UniqueFd.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace lobgate {

namespace {

constexpr mode_t kHandOffMode = 0600;
constexpr int kMillisecondsPerTenth = 100;
const QString kTemporarySuffix = QStringLiteral(".XXXXXX");
/// Names nobody can guess tried after the time-stamped ones, and their length.
constexpr int kMaxUnpredictableAttempts = 8;
constexpr int kUnpredictableNameLength = 12;

// Owns the temporary file: its descriptor and, until it goes, its name.
class TemporaryFile
{
public:
    explicit TemporaryFile(const QString &folder)
        : m_name(
            QFile::encodeName(folder + QStringLiteral("/.") + PrinterListHandOff::kFileNamePrefix + kTemporarySuffix))
    {
        // mkstemp creates the file exclusively, 0600, and never through a link.
        m_fd.reset(::mkstemp(m_name.data()));
        if (!m_fd)
            m_name.clear();
    }
    ~TemporaryFile()
    {
        if (!m_name.isEmpty())
            ::unlink(m_name.constData());
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    int fd() const { return m_fd.get(); }
    const QByteArray &name() const { return m_name; }
    bool closeFile() { return m_fd.close(); }

private:
    QByteArray m_name;
    platform::UniqueFd m_fd;
};

} // namespace

PrinterListHandOff::PrinterListHandOff(QString folder, Clock clock)
    : m_folder(std::move(folder)), m_clock(std::move(clock))
{}

QString PrinterListHandOff::timeStamp(const QDateTime &when)
{
    return when.toString(QStringLiteral("yyyyMMddHHmmss"))
           + QString::number(when.time().msec() / kMillisecondsPerTenth);
}

PrinterListHandOff::Result PrinterListHandOff::write(const QString &content) const
{
    if (content.isEmpty())
        return {false, QString(), QStringLiteral("no destination is chosen")};
    const QString folder = m_folder.isEmpty() ? platform::folders::varTmp() : m_folder;
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    const QString base = folder + u'/' + kFileNamePrefix + timeStamp(now);

    TemporaryFile temporary(folder);
    if (temporary.fd() < 0)
        return {false, QString(), QStringLiteral("%1: %2").arg(folder, platform::safefile::errnoText(errno))};
    // mkstemp's mode is 0600 already; say it again in case a platform widens it.
    if (::fchmod(temporary.fd(), kHandOffMode) != 0 || !platform::safefile::writeAll(temporary.fd(), content.toUtf8())
        || ::fsync(temporary.fd()) != 0 || !temporary.closeFile())
        return {false, QString(), QStringLiteral("%1: %2").arg(folder, platform::safefile::errnoText(errno))};

    // The time-stamped names can be guessed, and made first by another user; past
    // them come names nobody can guess, so that the names cannot all be taken.
    for (int attempt = 1; attempt <= kMaxNameAttempts + kMaxUnpredictableAttempts; ++attempt) {
        const QString path = attempt == 1 ? base
                             : attempt <= kMaxNameAttempts
                                 ? base + QStringLiteral("-%1").arg(attempt)
                                 : base + u'-' + platform::safefile::unpredictableName(kUnpredictableNameLength);
        if (::link(temporary.name().constData(), QFile::encodeName(path).constData()) == 0)
            return {true, path, QString()};
        if (errno != EEXIST)
            return {false, QString(), QStringLiteral("%1: %2").arg(path, platform::safefile::errnoText(errno))};
    }
    return {false, QString(), QStringLiteral("%1: every name is taken").arg(base)};
}

} // namespace lobgate
