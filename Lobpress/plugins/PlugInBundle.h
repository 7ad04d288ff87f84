#pragma once
// One loaded plug-in bundle: its folder, Info.plist and shared object, and the
// factory of its principal class. A bundle stays loaded for the life of the
// process (objects it made may still be referenced), so nothing unloads it.

#include "Lobpress/plugins/PanePlugInInterface.h"
#include "platform/Bundle.h"

#include <QString>
#include <memory>
#include <sys/types.h>

namespace lobpress::plugins {

class PlugInBundle
{
public:
    /// Why a bundle could not be opened or gave no pane.
    enum class Failure {
        None,
        NotABundle,   ///< no Contents/ or no Info.plist
        Untrusted,    ///< owned or writable by someone else
        NoExecutable, ///< CFBundleExecutable missing or its .so absent
        CannotLoad,   ///< the dynamic loader refused the .so
        NoFactory,    ///< the .so does not export the factory
        WrongVersion, ///< built against another interface version
        NoPrincipalClass,
        NotAPane, ///< the principal class is not a PanePlugInInterface
        Threw,    ///< the factory or the principal class's constructor threw
    };

    struct Opened
    {
        std::unique_ptr<PlugInBundle> bundle;
        Failure failure = Failure::None;
        QString reason; ///< what went wrong, for the log and for tests
    };

    /// Opens and loads the bundle below the PlugIns folder.
    static Opened open(const QString &plugInsFolder, const QString &bundlePath, uid_t installingUser);

    ~PlugInBundle();
    PlugInBundle(const PlugInBundle &) = delete;
    PlugInBundle &operator=(const PlugInBundle &) = delete;

    const platform::Bundle &bundle() const { return m_bundle; }
    QString bundlePath() const { return m_bundle.bundlePath(); }
    /// The file name without the "bundle" extension.
    QString name() const;

    /// A new instance of the principal class; null with the failure when there is
    /// no such class, it is not a pane or its creation threw; `reason` then says what.
    std::unique_ptr<PanePlugInInterface> createPaneController(Failure *failure = nullptr,
                                                              QString *reason = nullptr) const;

    /// The shared object's file: Contents/<CFBundleExecutable>.so.
    static QString executablePathOf(const platform::Bundle &bundle);

private:
    explicit PlugInBundle(const QString &bundlePath);

    platform::Bundle m_bundle;
    void *m_handle = nullptr;
    const LobpressPlugInFactory *m_factory = nullptr;
};

} // namespace lobpress::plugins
