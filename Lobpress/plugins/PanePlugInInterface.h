#pragma once
// What an option-pane plug-in compiles against: the pane contract, the optional
// messages a pane may answer, and the one C entry point of its shared object.
//
// A plug-in bundle on disk:
//
//   Name.bundle/Contents/Info.plist             CFBundleExecutable, NSPrincipalClass
//   Name.bundle/Contents/<CFBundleExecutable>.so
//   Name.bundle/Contents/Resources/UI.plist     control descriptions
//   Name.bundle/Contents/Resources/<lang>.lproj/UI.strings
//   Name.bundle/Contents/Resources/*.png        icons
//
// The shared object exports lobpress_plugin_factory() (LOBPRESS_PANE_PLUGIN below
// writes it). The host reads the factory's interface version before it creates
// anything: a bundle built against another version of this header is skipped, as
// is one whose principal class is not a PanePlugInInterface. Objects cross the
// boundary as the C++ classes of this header only, so a plug-in never needs the
// host's symbols; it links Qt itself.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <cstdint>

class QWidget;
class VKTLControl;

namespace platform {
class Bundle;
}

namespace lobpress::plugins {

class PanePlugInHostInterface;

/// Raised whenever a class of this header or of PanePlugInHostInterface.h changes
/// its layout or its virtual table. 2: the host's device-capability and popup-item
/// calls. A bundle built for another version is refused before anything of it runs.
inline constexpr std::uint32_t kPanePlugInInterfaceVersion = 2;

/// Root of every principal class a factory creates. The host owns what the factory
/// answers and deletes it through this destructor.
class PlugInObject
{
public:
    virtual ~PlugInObject() = default;
};

/// The pane contract.
class PanePlugInInterface : public PlugInObject
{
public:
    /// Sent once after creation. `bundle` is the pane's own bundle; `host` receives
    /// every host-interface call and outlives the pane. False keeps the pane out.
    virtual bool initializePanel(const platform::Bundle &bundle, PanePlugInHostInterface &host) = 0;
    /// The pane's view; asked many times, so the same view each time. The pane
    /// owns it (a window that shows it may reparent it; the pane still deletes it).
    /// May throw: the pane then has no view.
    virtual QWidget *panelView() = 0;
    /// Tab label and tree text.
    virtual QString panelName() = 0;
    /// The pane's option controls (the control views); registered with the rule
    /// engine when the pane asks for it.
    virtual QList<VKTLControl *> getListVKTLUI() = 0;
};

// Optional messages. A pane answers one by deriving from its class as well.

/// Told before the option window shows.
class PaneWillShow
{
public:
    virtual ~PaneWillShow() = default;
    virtual void willShow() = 0;
};

/// Main keyword -> profile item information (numbered profile popups).
class PaneProfileInformations
{
public:
    virtual ~PaneProfileInformations() = default;
    virtual QVariantMap profileUiInformations() = 0;
};

/// The pane registered as "Page" must answer this one: sent whenever values are restored.
class PaneAutomaticTraySelection
{
public:
    virtual ~PaneAutomaticTraySelection() = default;
    virtual void writeAutomaticPapaerTraySelection() = 0;
};

} // namespace lobpress::plugins

extern "C" {

/// What a plug-in's shared object hands the host.
struct LobpressPlugInFactory
{
    /// kPanePlugInInterfaceVersion of the header the plug-in was built with. Stays
    /// the first member in every version: the host reads it before anything else.
    std::uint32_t interfaceVersion;
    /// Creates the class named by Info.plist's NSPrincipalClass; null for a name
    /// the plug-in does not know.
    lobpress::plugins::PlugInObject *(*create)(const char *principalClass);
};

/// Name of the one symbol the host looks up.
#define LOBPRESS_PLUGIN_FACTORY_SYMBOL "lobpress_plugin_factory"

} // extern "C"

/// Writes the factory of a plug-in whose principal class is `Class` (default
/// constructible), under the class's own name.
#define LOBPRESS_PANE_PLUGIN(Class)                                                                          \
    extern "C" __attribute__((visibility("default"))) const LobpressPlugInFactory *lobpress_plugin_factory() \
    {                                                                                                        \
        static const LobpressPlugInFactory factory{                                                          \
            lobpress::plugins::kPanePlugInInterfaceVersion,                                                  \
            [](const char *principalClass) -> lobpress::plugins::PlugInObject * {                            \
                return qstrcmp(principalClass, #Class) == 0 ? new Class() : nullptr;                         \
            }};                                                                                              \
        return &factory;                                                                                     \
    }
