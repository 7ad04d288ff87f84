#include "droplet-maker/lib/DropletWriter.h"

#include "Common/SystemHelpers.h"
#include "droplet-maker/lib/DesktopEntry.h"
#include "droplet-maker/lib/DropletDictionary.h"
#include "droplet-maker/lib/HandOffFile.h"
#include "droplet-maker/lib/ResourceFork.h"
#include "platform/AtomicFile.h"
#include "platform/Plist.h"
#include "platform/SafeFile.h"
#include "platform/SystemLog.h"
#include "platform/TextEncoding.h"
#include "platform/UniqueFd.h"
#include "platform/script/ScriptCompiler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lobforge {

namespace {

const QString kApplicationExtension = QStringLiteral("app");
const QString kApplicationSuffix = QStringLiteral(".app");
const QString kInfoPlistPath = QStringLiteral("Contents/Info.plist");
const QString kBundleNameKey = QStringLiteral("CFBundleName");
const QString kApplicationType = QStringLiteral("'APPL'");
const QString kDropletCreator = QStringLiteral("'dplt'");
/// Not writable by the group: a droplet is a program, and a program others may
/// change is one this system refuses to run as a plug-in.
constexpr mode_t kApplicationMode = 0755;
constexpr mode_t kDocumentMode = 0644;
/// The private folder, beside the target, in which a droplet is made.
const QString kStagingPrefix = QStringLiteral(".lobforge-");
/// The most a template may hold: the droplet program and its resources.
constexpr qint64 kTemplateLimit = 256 * 1024 * 1024;

bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

/// Gives the new droplet's items their modes whatever the umask and the template
/// held: folders and programs 0755, other files 0644; links are left alone.
bool setTreeModes(const QString &path)
{
    struct stat info
    {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    if (S_ISLNK(info.st_mode))
        return true;
    if (!S_ISDIR(info.st_mode))
        return setMode(path, (info.st_mode & S_IXUSR) ? kApplicationMode : kDocumentMode);
    if (!setMode(path, kApplicationMode))
        return false;
    const QStringList names = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                   | QDir::NoDotAndDotDot);
    return std::all_of(names.begin(), names.end(),
                       [&path](const QString &name) { return setTreeModes(path + u'/' + name); });
}

/// Copies a folder tree; files keep their permission bits, links are copied as links.
bool copyTree(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    QDir source(from);
    const QFileInfoList entries = source.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                       | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString target = to + u'/' + entry.fileName();
        if (entry.isSymLink()) {
            if (!QFile::link(entry.symLinkTarget(), target))
                return false;
        } else if (entry.isDir()) {
            if (!copyTree(entry.filePath(), target))
                return false;
        } else if (!QFile::copy(entry.filePath(), target)) {
            return false;
        }
    }
    return true;
}

/// The compiled script for the bytes, or nothing (logged) when it does not compile.
std::optional<QByteArray> compile(const QByteArray &scriptBytes)
{
    const std::optional<QString> text = handOffText(scriptBytes);
    if (!text) {
        platform::log::write(QStringLiteral("### ## fail to compile script: not text in the default encoding"));
        return std::nullopt;
    }
    const platform::script::CompileResult result = platform::script::compileScript(*text, lobpressScriptDictionary());
    if (const auto *error = std::get_if<platform::script::CompileError>(&result)) {
        platform::log::writef(QStringLiteral("### ## fail to compile script: %@"), {error->message()});
        return std::nullopt;
    }
    return platform::script::storeCompiledScript(std::get<platform::script::CompiledScript>(result));
}

} // namespace

DropletWriter::DropletWriter(QString resourcesFolder) : m_resources(std::move(resourcesFolder)) {}

QString DropletWriter::bundleTargetPath(const QString &target)
{
    if (QFileInfo(target).suffix().toLower() == kApplicationExtension)
        return target;
    return target + kApplicationSuffix;
}

bool DropletWriter::saveDroplet(const QString &target, const QString &script) const
{
    const std::optional<QByteArray> bytes = platform::encode(script, platform::defaultCStringEncoding());
    return bytes && saveDropletByData(target, *bytes);
}

bool DropletWriter::saveDropletByData(const QString &target, const QByteArray &scriptBytes) const
{
    // A relative target would land wherever this program happens to run.
    if (!QFileInfo(target).isAbsolute()) {
        platform::log::writef(QStringLiteral("### ## droplet path \"%@\" is not absolute"), {target});
        return false;
    }
    const std::optional<QByteArray> compiled = compile(scriptBytes);
    if (!compiled)
        return false;
    if (m_resources.isEmpty() || !QFileInfo(m_resources).isDir())
        return false;
    const bool bundle = isDropletApplicationBundle();
    const QString written = bundle ? bundleTargetPath(target) : target;
    const QString entry = besideEntryPath(written);
    // The folder may be shared: what stands at either name must be ours to replace.
    for (const QString &path : {written, entry}) {
        if (const std::optional<QString> refusal = platform::safefile::replaceRefusal(path)) {
            platform::log::writef(QStringLiteral("### ## refuse to replace \"%@\": %@"), {path, *refusal});
            return false;
        }
    }
    // The entries run the droplet program of this installation with the droplet's
    // path: only when nobody else can change that program.
    const QString launcher = launcherProgram();
    if (const std::optional<QString> refusal = launcherRefusal(launcher)) {
        platform::log::writef(QStringLiteral("### ## refuse to write the desktop entries of \"%@\": %@"),
                              {written, *refusal});
        return false;
    }
    // Made in a private folder beside the target, then moved into place in one step.
    QString error;
    const QString staging = platform::safefile::makePrivateFolder(QFileInfo(written).absolutePath(), kStagingPrefix,
                                                                  &error);
    if (staging.isEmpty()) {
        platform::log::writef(QStringLiteral("### ## fail to write \"%@\": %@"), {written, error});
        return false;
    }
    const QString made = staging + u'/' + QFileInfo(written).fileName();
    bool done = bundle ? writeBundle(made, *compiled) : writeSingleFile(made, *compiled);
    if (done) {
        changeFileTypeAndCreator(made, kApplicationType, kDropletCreator);
        // The droplet itself is the application, whichever form it has.
        done = setTreeModes(made) && setMode(made, kApplicationMode);
        if (!done)
            platform::log::writef(QStringLiteral("### ## fail to set the modes of \"%@\""), {made});
    }
    // The desktop's counterpart of telling the file manager: entries that run it.
    // They go first, so that a droplet is in place only with its entries: when one
    // cannot be written (another user took its name meanwhile), the run wrote
    // nothing, and the droplet that was there stays as it was.
    QStringList newEntries;
    if (done && !writeDesktopEntries(written, launcher, &newEntries)) {
        platform::log::writef(QStringLiteral("### ## fail to write the desktop entries of \"%@\""), {written});
        done = false;
    }
    if (done && !platform::safefile::installItem(made, written, &error)) {
        platform::log::writef(QStringLiteral("### ## fail to write \"%@\": %@"), {written, error});
        for (const QString &path : std::as_const(newEntries))
            removeDesktopEntry(path);
        done = false;
    }
    platform::safefile::removeItem(staging);
    return done;
}

QString DropletWriter::launcherProgram() const
{
    return m_resources + u'/' + kBundleTemplateName + u'/' + kDropletProgramPath;
}

bool DropletWriter::writeBundle(const QString &target, const QByteArray &compiled) const
{
    const QString templatePath = m_resources + u'/' + kBundleTemplateName;
    if (!QFileInfo(templatePath).isDir() || !copyTree(templatePath, target)) {
        platform::log::writef(QStringLiteral("### ## fail %@ -> %@"), {templatePath, target});
        return false;
    }
    const QString infoPlist = target + u'/' + kInfoPlistPath;
    std::optional<QVariantMap> info = platform::plist::readDictionary(infoPlist);
    bool done = info.has_value();
    if (done) {
        info->insert(kBundleNameKey, QFileInfo(target).fileName().chopped(kApplicationSuffix.size()));
        done = platform::plist::writeFile(infoPlist, *info);
    }
    const QString scriptPath = target + u'/' + kCompiledScriptPath;
    done = done && QDir().mkpath(QFileInfo(scriptPath).absolutePath())
           && platform::atomicfile::write(scriptPath, compiled);
    return done && setMode(target + u'/' + kDropletProgramPath, kApplicationMode);
}

bool DropletWriter::writeSingleFile(const QString &target, const QByteArray &compiled) const
{
    const QString dataTemplate = m_resources + u'/' + kDataForkTemplateName;
    const QString resourceTemplate = m_resources + u'/' + kResourceForkTemplateName;
    if (!QFileInfo::exists(dataTemplate) || !QFileInfo::exists(resourceTemplate))
        return false;
    if (!mergeForksToOneFile(dataTemplate, resourceTemplate, target)) {
        platform::log::writef(QStringLiteral("### ## fail \"%@\", \"%@\" -> \"%@\""),
                              {dataTemplate, resourceTemplate, target});
        return false;
    }
    const std::optional<QByteArray> fork = readResourceFork(target);
    if (!fork) {
        platform::log::writef(QStringLiteral("### ## fail to open resource err=%d"), {QString::number(-errno)});
        return true; // the droplet keeps the template's script
    }
    if (!firstResource(*fork, kScriptResourceType))
        return true; // no script resource: nothing is written
    const std::optional<QByteArray> replaced = withFirstResourceReplaced(*fork, kScriptResourceType, compiled);
    if (!replaced || !writeResourceFork(target, *replaced))
        platform::log::write(QStringLiteral("### ## fail to SetHandleSize for resource"));
    return true;
}

bool DropletWriter::mergeForksToOneFile(const QString &dataSource, const QString &resourceSource,
                                        const QString &newPath)
{
    QFile data(dataSource);
    QFile resource(resourceSource);
    if (!data.open(QIODevice::ReadOnly) || !resource.open(QIODevice::ReadOnly) || data.size() > kTemplateLimit
        || resource.size() > kTemplateLimit)
        return false;
    // Created anew, never through a link or over something that appeared meanwhile.
    platform::UniqueFd fd(::open(QFile::encodeName(newPath).constData(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!fd)
        return false;
    QFile created;
    bool done = created.open(fd.get(), QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
    if (done)
        fd.release(); // the file object closes it now
    const QByteArray dataFork = data.readAll();
    done = done && created.write(dataFork) == dataFork.size() && created.flush();
    created.close();
    done = done && writeResourceFork(newPath, resource.readAll());
    if (!done)
        ::unlink(QFile::encodeName(newPath).constData());
    return done;
}

} // namespace lobforge
