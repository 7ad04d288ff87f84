#include "droplet-maker/lib/DesktopEntry.h"

#include "Common/DropletEntryPath.h"
#include "platform/SafeFile.h"
#include "platform/SystemLog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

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
const QString kRunFirstArgument = QStringLiteral("exec \"$0\" \"$@\"");

/// A value of the desktop entry format: its own escapes for line ends and backslashes.
QString entryValue(const QString &text)
{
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

bool writeEntry(const QString &path, const QByteArray &text)
{
    QString error;
    if (platform::safefile::replaceFile(path, text, kEntryMode, &error))
        return true;
    platform::log::writef(QStringLiteral("### ## fail to write \"%@\": %@"), {path, error});
    return false;
}

/// An argument of the Exec value in double quotes: inside them " ` $ and \ take a
/// backslash; a literal % is written twice.
QString quotedExecArgument(const QString &argument)
{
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

} // namespace

const QStringList kDropletMimeTypes = {
    QStringLiteral("application/pdf"),     QStringLiteral("application/postscript"),
    QStringLiteral("image/x-eps"),         QStringLiteral("image/jpeg"),
    QStringLiteral("image/png"),           QStringLiteral("image/tiff"),
    QStringLiteral("image/bmp"),           QStringLiteral("image/x-sun-raster"),
    QStringLiteral("image/x-xwindowdump"),
};

QString desktopExecLine(const QString &program)
{
    if (!program.contains(u'%'))
        return quotedExecArgument(program) + QStringLiteral(" %F");
    return kShellProgram + QStringLiteral(" -c ") + quotedExecArgument(kRunFirstArgument) + u' '
           + quotedExecArgument(program) + QStringLiteral(" %F");
}

QByteArray desktopEntryText(const QString &name, const QString &program)
{
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Version=1.0\n");
    text += QStringLiteral("Name=%1\n").arg(entryValue(name));
    text += QStringLiteral("Comment=Prints the documents dropped on it with Lobpress\n");
    text += QStringLiteral("Exec=%1\n").arg(entryValue(desktopExecLine(program)));
    text += QStringLiteral("MimeType=%1;\n").arg(kDropletMimeTypes.join(u';'));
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
    const QByteArray hash = QCryptographicHash::hash(QFileInfo(dropletPath).absoluteFilePath().toUtf8(),
                                                     QCryptographicHash::Sha256)
                                .toHex()
                                .left(kPathHashLength);
    return folder + u'/' + kApplicationsEntryPrefix + QString::fromLatin1(hash) + kEntrySuffix;
}

bool writeDesktopEntries(const QString &dropletPath, const QString &program)
{
    const QByteArray text = desktopEntryText(dropletName(dropletPath), program);
    const QString applications = applicationsEntryPath(dropletPath);
    const bool beside = writeEntry(besideEntryPath(dropletPath), text);
    const bool listed = QDir().mkpath(QFileInfo(applications).absolutePath()) && writeEntry(applications, text);
    return beside && listed;
}

} // namespace lobforge
