#pragma once
// Writes a droplet: compiles its script, then (application bundles) copies the
// droplet template to the target, names the bundle and stores the compiled script
// as Contents/Resources/Scripts/main.scpt; or (before bundles) merges the data and
// resource fork templates into one file and puts the compiled script in its first
// 'scpt' resource. Both forms are then marked as applications (HFS type 'APPL',
// creator 'dplt', mode 0755) and get their desktop entries; a droplet whose entries
// cannot be written is not put in place.
//
// The target's folder may be shared with other users: the droplet is made in a
// private folder beside it and moved into place in one step, and a link or another
// user's item at the droplet's or its desktop entry's name is refused, never
// followed or replaced.

#include <QByteArray>
#include <QString>

namespace lobforge {

inline const QString kBundleTemplateName = QStringLiteral("DropletTemplate.app");
inline const QString kDataForkTemplateName = QStringLiteral("DropletTemplate.dat");
inline const QString kResourceForkTemplateName = QStringLiteral("DropletTemplateRSRCSide.dat");
inline const QString kCompiledScriptPath = QStringLiteral("Contents/Resources/Scripts/main.scpt");
inline const QString kDropletProgramPath = QStringLiteral("Contents/MacOS/droplet");
/// The most a droplet's compiled script may hold.
inline constexpr qint64 kCompiledScriptLimit = 8 * 1024 * 1024;

class DropletWriter
{
public:
    /// `resourcesFolder`: the droplet maker's own Resources folder (the templates).
    explicit DropletWriter(QString resourcesFolder);

    /// The text's bytes in the default C-string encoding, then saveDropletByData().
    bool saveDroplet(const QString &target, const QString &script) const;
    /// Compiles the script bytes and writes the droplet; false (and whatever was at
    /// the target left as it was) when any step fails.
    bool saveDropletByData(const QString &target, const QByteArray &scriptBytes) const;
    /// A new file at `newPath` with the data of `dataSource` and, as its resource
    /// fork, the data of `resourceSource`; nothing is left when a step fails.
    static bool mergeForksToOneFile(const QString &dataSource, const QString &resourceSource, const QString &newPath);

    /// The target as the bundle form writes it: ".app" appended unless its
    /// extension is "app" in any letter case.
    static QString bundleTargetPath(const QString &target);

    /// The program the droplets' desktop entries run: the droplet program of the
    /// bundle template, which runs a droplet given by its path (DesktopEntry.h).
    QString launcherProgram() const;

private:
    bool writeBundle(const QString &target, const QByteArray &compiled) const;
    bool writeSingleFile(const QString &target, const QByteArray &compiled) const;

    QString m_resources;
};

} // namespace lobforge
