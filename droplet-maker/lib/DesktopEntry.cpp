/*
 * Builds the text of a droplet's two desktop entries, writes them as a pair and removes them
 * again. writeDesktopEntries() makes the text once with desktopEntryText(), whose Exec line comes
 * from desktopExecLine(), and puts the same bytes at both paths. The paths are worked out from the
 * droplet's path, so a later call finds the entries without any record of them. launcherRefusal()
 * is a separate check of the program the entries name; writing does not run it, so a caller that
 * needs its answer asks first.
 */
#include "droplet-maker/lib/DesktopEntry.h"

#include "Common/DropletEntryPath.h"
#include "platform/SafeFile.h"
#include "platform/SystemLog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace lobforge {

namespace {

const QString kEntrySuffix = QStringLiteral(".desktop");
const QString kApplicationsEntryPrefix = QStringLiteral("lobpress-droplet-");
/// Enough of the path's hash to tell droplets apart.
constexpr int kPathHashLength = 16;
/// Executable, so that file managers trust it; writable by the user alone.
constexpr mode_t kEntryMode = 0755;
/// What runs a program whose path holds a "%": desktops look for the program
/// before they turn "%%" back into "%", so the path goes in as an argument.
const QString kShellProgram = QStringLiteral("sh");
// With "sh -c", the first argument after the script becomes $0 and the rest $@, so the program's
// path must directly follow this text.
const QString kRunFirstArgument = QStringLiteral("exec \"$0\" \"$@\"");
constexpr uid_t kRootUser = 0;
constexpr mode_t kWritableByOthers = S_IWGRP | S_IWOTH;

/// A value of the desktop entry format: its own escapes for line ends and backslashes.
QString entryValue(const QString &text)
{
    // Applied last, on top of any Exec quoting: a $ in a path is first quoted as \$ and then
    // stored as \\$, which the desktop undoes in the reverse order.
    QString out;
    for (const QChar c : text) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else
            out += c;
    }
    return out;
}

QString dropletName(const QString &dropletPath)
{
    return QFileInfo(dropletDesktopEntryPath(dropletPath)).fileName().chopped(kEntrySuffix.size());
}

/// An argument of the Exec value in double quotes: inside them " ` $ and \ take a
/// backslash; a literal % is written twice.
QString quotedExecArgument(const QString &argument)
{
    // For example, a$5% becomes "a\$5%%", the outer quotes included.
    QString quoted;
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    return u'"' + quoted + u'"';
}

bool present(const QString &path)
{
    struct stat info
    {};
    // lstat() does not follow links, so a dangling symbolic link at the path still counts as
    // present.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace

QString desktopExecLine(const QString &program, const QStringList &arguments)
{
    QStringList words;
    if (program.contains(u'%'))
        words << kShellProgram << QStringLiteral("-c") << quotedExecArgument(kRunFirstArgument);
    words << quotedExecArgument(program);
    for (const QString &argument : arguments)
        words << quotedExecArgument(argument);
    // The field code stays outside quotes, since the format does not expand it inside them.
    words << QStringLiteral("%F");
    return words.join(u' ');
}

QByteArray desktopEntryText(const QString &dropletPath, const QString &launcher)
{
    // Made absolute because a desktop may run the entry from any working folder.
    const QString droplet = QFileInfo(dropletPath).absoluteFilePath();
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Version=1.0\n");
    text += QStringLiteral("Name=%1\n").arg(entryValue(dropletName(droplet)));
    text += QStringLiteral("Comment=Prints the documents dropped on it with Lobpress\n");
    text += QStringLiteral("Exec=%1\n").arg(entryValue(desktopExecLine(launcher, {kRunDropletOption, droplet})));
    // This value holds the plain path, with entryValue()'s escapes only: no Exec quotes and no
    // doubled "%".
    text += QStringLiteral("%1=%2\n").arg(kDropletKey, entryValue(droplet));
    text += QStringLiteral("Terminal=false\n"
                           "NoDisplay=false\n"
                           "Categories=Office;Printing;\n");
    return text.toUtf8();
}

QString besideEntryPath(const QString &dropletPath)
{
    return dropletDesktopEntryPath(dropletPath);
}

QString applicationsEntryPath(const QString &dropletPath)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    // Hashes the absolute path, so a relative and an absolute spelling of one droplet share an
    // entry. Symbolic links are not resolved, and a moved droplet gets another name.
    const QByteArray hash = QCryptographicHash::hash(QFileInfo(dropletPath).absoluteFilePath().toUtf8(),
                                                     QCryptographicHash::Sha256)
                                .toHex()
                                .left(kPathHashLength);
    return folder + u'/' + kApplicationsEntryPrefix + QString::fromLatin1(hash) + kEntrySuffix;
}

std::optional<QString> launcherRefusal(const QString &launcher)
{
    // Resolves symbolic links first, so the walk below checks the real folders; the result is
    // empty when the launcher does not exist.
    const QString canonical = QFileInfo(launcher).canonicalFilePath();
    if (canonical.isEmpty())
        return QStringLiteral("\"%1\" is not there").arg(launcher);
    // From the root down: whoever may change a folder on the way may swap what is below.
    QString path = QStringLiteral("/");
    const QStringList names = canonical.split(u'/', Qt::SkipEmptyParts);
    // Step 0 checks "/" itself and the last step the launcher: "/opt/app" is checked as "/",
    // "/opt" and "/opt/app".
    for (qsizetype i = 0; i <= names.size(); ++i) {
        if (i > 0)
            path += (i > 1 ? QStringLiteral("/") : QString()) + names.at(i - 1);
        struct stat info
        {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            return QStringLiteral("\"%1\": %2").arg(path, platform::safefile::errnoText(errno));
        if (info.st_uid != kRootUser && info.st_uid != ::getuid())
            return QStringLiteral("\"%1\" belongs to another user").arg(path);
        // In a sticky folder others may add files but not rename or delete those of another owner,
        // and the next step checks the owner of what lies below. So a folder of mode 1777 passes
        // and one of mode 0775 does not.
        const bool stickyFolder = S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX);
        if ((info.st_mode & kWritableByOthers) && !stickyFolder)
            return QStringLiteral("\"%1\" may be written by another user").arg(path);
    }
    return std::nullopt;
}

bool writeDesktopEntries(const QString &dropletPath, const QString &launcher, QStringList *made)
{
    const QByteArray text = desktopEntryText(dropletPath, launcher);
    const QString applications = applicationsEntryPath(dropletPath);
    QStringList created;
    bool written = true;
    for (const QString &entry : {besideEntryPath(dropletPath), applications}) {
        // Must be asked before the write, after which the entry is there either way. It decides
        // whether a rollback may remove the entry.
        const bool wasThere = present(entry);
        QString error;
        if (entry == applications && !QDir().mkpath(QFileInfo(entry).absolutePath()))
            error = QStringLiteral("%1: cannot make the folder").arg(QFileInfo(entry).absolutePath());
        else if (platform::safefile::replaceFile(entry, text, kEntryMode, &error))
            error.clear();
        else if (error.isEmpty())
            error = entry;
        // A non-empty text is the sign of failure here, which is why a failed write that gave no
        // reason gets the entry's path as its text.
        if (!error.isEmpty()) {
            platform::log::writef(QStringLiteral("### ## fail to write \"%@\": %@"), {entry, error});
            written = false;
            break;
        }
        if (!wasThere)
            created.append(entry);
    }
    if (!written) {
        // Only entries new in this call are taken back; one that replaced an earlier entry stays,
        // with its new text.
        for (const QString &entry : std::as_const(created))
            removeDesktopEntry(entry);
        created.clear();
    }
    if (made)
        *made = created;
    return written;
}

void removeDesktopEntry(const QString &path)
{
    struct stat info
    {};
    // The lstat() and S_ISREG pair leaves a symbolic link in place, even one that points to a file
    // of this user. A missing path is no error.
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::getuid())
        ::unlink(QFile::encodeName(path).constData());
}

void removeApplicationsEntry(const QString &dropletPath)
{
    // Needs only the text of the path, so it also works once the droplet itself is gone.
    removeDesktopEntry(applicationsEntryPath(dropletPath));
}

} // namespace lobforge
