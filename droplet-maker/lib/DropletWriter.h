#pragma once
// Writes a droplet: compiles its script, then (application bundles) copies the
// droplet template to the target, names the bundle and stores the compiled script
// as Contents/Resources/Scripts/main.scpt; or (before bundles) merges the data and
// resource fork templates into one file and puts the compiled script in its first
// 'scpt' resource. Both forms are then marked as applications (HFS type 'APPL',
// creator 'dplt', mode 0775) and get their desktop entries.

#include <QByteArray>
#include <QString>

namespace lobforge {

inline const QString kBundleTemplateName = QStringLiteral("DropletTemplate.app");
inline const QString kDataForkTemplateName = QStringLiteral("DropletTemplate.dat");
inline const QString kResourceForkTemplateName = QStringLiteral("DropletTemplateRSRCSide.dat");
inline const QString kCompiledScriptPath = QStringLiteral("Contents/Resources/Scripts/main.scpt");
inline const QString kDropletProgramPath = QStringLiteral("Contents/MacOS/droplet");

class DropletWriter
{
public:
    /// `resourcesFolder`: the droplet maker's own Resources folder (the templates).
    explicit DropletWriter(QString resourcesFolder);

    /// The text's bytes in the default C-string encoding, then saveDropletByData().
    bool saveDroplet(const QString &target, const QString &script) const;
    /// Compiles the script bytes and writes the droplet; false (and nothing left at
    /// the target of a bundle) when any step fails.
    bool saveDropletByData(const QString &target, const QByteArray &scriptBytes) const;
    /// A new file at `newPath` with the data of `dataSource` and, as its resource
    /// fork, the data of `resourceSource`; nothing is left when a step fails.
    static bool mergeForksToOneFile(const QString &dataSource, const QString &resourceSource, const QString &newPath);

    /// The target as the bundle form writes it: ".app" appended unless its
    /// extension is "app" in any letter case.
    static QString bundleTargetPath(const QString &target);

private:
    bool writeBundle(const QString &target, const QByteArray &compiled) const;
    bool writeSingleFile(const QString &target, const QByteArray &compiled) const;

    QString m_resources;
};

/// Removes whatever is at the path: a file or link itself, a folder with its
/// contents (links inside are removed, never followed). true when nothing is left.
bool removeItem(const QString &path);

} // namespace lobforge
