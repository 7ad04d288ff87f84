/*
 * Builds a throwaway application folder on disk and describes it to the plug-in host. The
 * constructor lays out the folders, a minimal Info.plist and the PPD; a test then adds bundles, a
 * panes tree or other settings, and passes environment() to the host. Everything goes through the
 * three public paths, and nothing is deleted here at the end.
 */
#pragma once
// A private application bundle for one test: Contents/Info.plist with the host's
// settings, Resources/ with a panes tree and the product PPD, and PlugIns/ with
// copies of the chosen fixture bundles (built by tests/plugins/CMakeLists.txt).
// Modes are set explicitly, so the host's ownership and permission checks see the
// same bundle whatever the umask.

#include "Lobpress/plugins/PanePlugInMgr.h"
#include "TestEnvironment.h"
#include "platform/Plist.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>

// Readable texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

class PlugInTestApp
{
public:
    static inline const QString kPanesTreeName = QStringLiteral("PanesTree");
    static inline const QString kPpdName = QStringLiteral("Lobpress.ppd");

    PlugInTestApp()
    {
        path = testenv::freshDirectory(QStringLiteral("plugin-host")) + QStringLiteral("/Lobpress.app");
        plugIns = path + QStringLiteral("/Contents/PlugIns");
        resources = path + QStringLiteral("/Contents/Resources");
        makeFolder(plugIns);
        makeFolder(resources);
        // mkpath() made these two on the way to the inner folders, with modes cut by the umask,
        // and makeFolder() sets the mode of the last folder only.
        for (const QString &folder : {path, path + QStringLiteral("/Contents")})
            ::chmod(QFile::encodeName(folder).constData(), 0755);
        setInfo({});
        QFile::copy(QStringLiteral(LOBPRESS_SOURCE_DIR "/resources/Lobpress/Resources/") + kPpdName,
                    resources + QLatin1Char('/') + kPpdName);
    }

    /// Copies fixtures/<name>.bundle into PlugIns/ (or into PlugIns/<folder>/).
    QString addPlugIn(const QString &name, const QString &folder = QString())
    {
        const QString from = QStringLiteral(LOBPRESS_PLUGIN_FIXTURES_DIR "/") + name + QStringLiteral(".bundle");
        const QString parent = folder.isEmpty() ? plugIns : plugIns + QLatin1Char('/') + folder;
        makeFolder(parent);
        const QString to = parent + QLatin1Char('/') + name + QStringLiteral(".bundle");
        // QFile::copy() does not overwrite, so adding the same bundle twice to one folder keeps
        // the files already there.
        copyTree(from, to);
        return to;
    }

    // An ASSERT can only stand in a function returning void, and leaves just that function: the
    // test itself runs on after a failure here.
    void setPanesTree(const QVariantMap &tree)
    {
        ASSERT_TRUE(
            platform::plist::writeFile(resources + QLatin1Char('/') + kPanesTreeName + QStringLiteral(".plist"), tree));
    }

    void setInfo(const QVariantMap &info)
    {
        QVariantMap all = info;
        // Inserted last, so the identifier stays the same even if the caller passes one. The whole
        // file is written anew, which drops settings from an earlier call.
        all.insert(QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.orvanel.Lobpress"));
        ASSERT_TRUE(platform::plist::writeFile(path + QStringLiteral("/Contents/Info.plist"), all));
    }

    lobpress::plugins::PanePlugInMgr::Environment environment(QString destination = QString()) const
    {
        lobpress::plugins::PanePlugInMgr::Environment env;
        env.applicationBundlePath = path;
        env.panesTreeFileName = [] { return kPanesTreeName; };
        env.ppdFileName = [] { return kPpdName; };
        // The destination is captured by value, so the returned environment does not depend on
        // this call's argument.
        env.destinationAddress = [destination] { return destination; };
        return env;
    }

    /// A panes tree item naming a pane.
    static QVariantMap item(const QString &bundleName, const QVariantList &children = {})
    {
        QVariantMap one{{QStringLiteral("bundleName"), bundleName}};
        // A leaf has no items key at all, rather than an empty list.
        if (!children.isEmpty())
            one.insert(QStringLiteral("items"), children);
        return one;
    }
    static QVariantMap root(const QVariantList &children) { return {{QStringLiteral("items"), children}}; }

    QString path, plugIns, resources;

private:
    static void makeFolder(const QString &folder)
    {
        QDir().mkpath(folder);
        ::chmod(QFile::encodeName(folder).constData(), 0755);
    }

    static void copyTree(const QString &from, const QString &to)
    {
        makeFolder(to);
        // A folder is listed before its contents, so it exists by the time files are copied into
        // it. Hidden entries are left out, as the filter does not ask for them.
        QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString source = it.next();
            // The rest keeps its leading slash: with from as /f/A.bundle, the source
            // /f/A.bundle/Contents/x gives /Contents/x.
            const QString target = to + source.mid(from.size());
            if (it.fileInfo().isDir()) {
                makeFolder(target);
            } else {
                // The mode is set after the copy and depends only on whether the source is
                // executable: 0755 if so, else 0644.
                QFile::copy(source, target);
                ::chmod(QFile::encodeName(target).constData(), it.fileInfo().isExecutable() ? 0755 : 0644);
            }
        }
    }
};
