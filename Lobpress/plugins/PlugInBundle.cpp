/*
 * Turns a bundle folder into loaded plug-in code, and that code into pane objects. Opening is a
 * chain of checks on folder layout, trust, shared object, exported factory and interface version;
 * the first that fails decides the failure and reason handed back. The factory pointer is stored
 * after the whole chain has passed, and pane creation uses it without testing it again. What the
 * plug-in's factory functions throw is turned into a failure with a text.
 */
#include "Lobpress/plugins/PlugInBundle.h"

#include "Lobpress/plugins/BundleTrust.h"
#include "Lobpress/plugins/PlugInCall.h"

#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>

namespace lobpress::plugins {

namespace {

const QString kExecutableKey = QStringLiteral("CFBundleExecutable");
const QString kPrincipalClassKey = QStringLiteral("NSPrincipalClass");
const QString kSharedObjectSuffix = QStringLiteral(".so");

} // namespace

PlugInBundle::PlugInBundle(const QString &bundlePath) : m_bundle(bundlePath) {}

// The shared object is deliberately not closed: pane objects and their views,
// made by its code, may outlive any one owner of this record.
PlugInBundle::~PlugInBundle() = default;

QString PlugInBundle::name() const
{
    // Drops only the last suffix, so a folder "Page.v2.bundle" gives "Page.v2".
    return QFileInfo(bundlePath()).completeBaseName();
}

QString PlugInBundle::executablePathOf(const platform::Bundle &bundle)
{
    const QString executable = bundle.objectForInfoDictionaryKey(kExecutableKey).toString();
    // The name must be a plain file name directly in the contents folder: "Page" gives "Page.so"
    // there, while "../Page", "sub/Page" and ".Page" give an empty path, which open() reports as
    // NoExecutable once the trust check has passed.
    if (executable.isEmpty() || executable.contains(QLatin1Char('/')) || executable.startsWith(QLatin1Char('.')))
        return {};
    return bundle.contentsPath() + QLatin1Char('/') + executable + kSharedObjectSuffix;
}

PlugInBundle::Opened PlugInBundle::open(const QString &plugInsFolder, const QString &bundlePath, uid_t installingUser)
{
    Opened result;
    std::unique_ptr<PlugInBundle> plugIn(new PlugInBundle(bundlePath));
    // Moves the result out, so each use must be returned at once.
    const auto fail = [&result](Failure failure, QString reason) {
        result.failure = failure;
        result.reason = std::move(reason);
        return std::move(result);
    };
    if (!plugIn->m_bundle.isValid()
        || !QFileInfo::exists(plugIn->m_bundle.contentsPath() + QStringLiteral("/Info.plist")))
        return fail(Failure::NotABundle, QStringLiteral("%1 has no Contents/Info.plist").arg(bundlePath));

    const QString executable = executablePathOf(plugIn->m_bundle);
    // Trust first: not even the Info.plist's names are followed for a bundle that
    // someone else could have changed.
    if (auto why = untrustedBundleReason(plugInsFolder, bundlePath,
                                         QFileInfo::exists(executable) ? executable : QString(), installingUser))
        return fail(Failure::Untrusted, *why);
    if (executable.isEmpty() || !QFileInfo(executable).isFile())
        return fail(Failure::NoExecutable, QStringLiteral("%1 names no shared object").arg(bundlePath));

    // Loading already runs the library's static initialisers, so the trust check has to come
    // before this line. RTLD_NOW makes an unresolved symbol fail here instead of in the middle of
    // a later call, and RTLD_LOCAL keeps one plug-in's symbols from satisfying another's, as they
    // all export the same factory name.
    plugIn->m_handle = ::dlopen(QFile::encodeName(executable).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!plugIn->m_handle)
        return fail(Failure::CannotLoad, QString::fromLocal8Bit(::dlerror()));
    using FactoryFunction = const LobpressPlugInFactory *(*)();
    auto factoryFunction = reinterpret_cast<FactoryFunction>(::dlsym(plugIn->m_handle, LOBPRESS_PLUGIN_FACTORY_SYMBOL));
    const LobpressPlugInFactory *factory = nullptr;
    // Refusals are collected here instead of returned on the spot, so that the library is closed
    // in one place, after the catch block has ended: a caught exception may have its type and
    // destructor inside that library.
    Opened refused;
    try {
        factory = factoryFunction ? factoryFunction() : nullptr;
    } catch (...) {
        refused.failure = Failure::Threw;
        refused.reason = describeCurrentException();
    }
    // A factory that threw also leaves the pointer null; this flag keeps Threw from being
    // overwritten by NoFactory.
    const bool answered = refused.failure == Failure::None;
    if (answered && (!factory || !factory->create)) {
        refused.failure = Failure::NoFactory;
        refused.reason =
            QStringLiteral("%1 exports no %2").arg(executable, QLatin1String(LOBPRESS_PLUGIN_FACTORY_SYMBOL));
    } else if (answered && factory->interfaceVersion != kPanePlugInInterfaceVersion) {
        refused.failure = Failure::WrongVersion;
        refused.reason = QStringLiteral("%1 is built for plug-in interface %2, the host speaks %3")
                             .arg(executable)
                             .arg(factory->interfaceVersion)
                             .arg(kPanePlugInInterfaceVersion);
    }
    if (refused.failure != Failure::None) {
        // Nothing of it was used: it may go again (the factory lived inside it).
        ::dlclose(plugIn->m_handle);
        return refused;
    }
    plugIn->m_factory = factory;
    result.bundle = std::move(plugIn);
    return result;
}

std::unique_ptr<PanePlugInInterface> PlugInBundle::createPaneController(Failure *failure, QString *reason) const
{
    const auto fail = [failure, reason](Failure why, QString because) {
        if (failure)
            *failure = why;
        if (reason)
            *reason = std::move(because);
        return nullptr;
    };
    const QString className = m_bundle.objectForInfoDictionaryKey(kPrincipalClassKey).toString();
    if (className.isEmpty())
        return fail(Failure::NoPrincipalClass, QStringLiteral("%1 names no principal class").arg(bundlePath()));
    std::unique_ptr<PlugInObject> object;
    try {
        object.reset(m_factory->create(className.toUtf8().constData()));
    } catch (...) {
        // The plug-in's constructor (or its factory) threw: nothing of it is kept.
        return fail(Failure::Threw, describeCurrentException());
    }
    if (!object)
        return fail(Failure::NoPrincipalClass,
                    QStringLiteral("%1 does not make its principal class %2").arg(bundlePath(), className));
    auto *pane = dynamic_cast<PanePlugInInterface *>(object.get());
    if (!pane)
        return fail(Failure::NotAPane,
                    QStringLiteral("%1's principal class %2 is not an option pane").arg(bundlePath(), className));
    // The cast succeeded, so ownership passes to the pane pointer returned below. Until here the
    // first pointer still owns the object and deletes it on the NotAPane path.
    object.release();
    if (failure)
        *failure = Failure::None;
    return std::unique_ptr<PanePlugInInterface>(pane);
}

} // namespace lobpress::plugins
