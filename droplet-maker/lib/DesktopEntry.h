#pragma once
// The freedesktop desktop entries that make a droplet work on Linux desktops:
// file managers run an application's entry with the documents dropped on it, and
// offer it under "Open With". Two are written for each droplet:
//   - beside it, "<name>.desktop" next to "<name>.app" (executable, so file
//     managers trust it), to drop documents on in the droplet's own folder;
//   - in $XDG_DATA_HOME/applications (~/.local/share/applications), named after a
//     hash of the droplet's path, so that desktops list it among the applications.
// Both run the droplet's program with the documents (Exec ... %F).

#include <QString>
#include <QStringList>

namespace lobforge {

/// The document types Lobpress accepts (its FileType_*.plist), as MIME types.
extern const QStringList kDropletMimeTypes;

/// The Exec value that runs `program` with the documents: the program quoted as
/// the desktop entry format wants it, then "%F". A program whose path holds a "%"
/// is run by "sh", since desktops look for the program before turning "%%" into "%".
QString desktopExecLine(const QString &program);

/// The entry's text for a droplet named `name` whose program is `program`.
QByteArray desktopEntryText(const QString &name, const QString &program);

/// Where the entries for the droplet at `dropletPath` go.
QString besideEntryPath(const QString &dropletPath);
QString applicationsEntryPath(const QString &dropletPath);

/// Writes both entries (replacing earlier ones); false when one could not be written.
bool writeDesktopEntries(const QString &dropletPath, const QString &program);

} // namespace lobforge
