#pragma once
// What the application shell calls in classes that live elsewhere (the option
// window, the job queue, the plug-in host, the file-type service, the configuration
// service and two panels). Each interface is as small as the shell needs; the real
// classes implement it, and tests give the shell stand-ins of their own.

#include "platform/TextEncoding.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace lobpress {

/// The option window's entry (OptionWinController).
class OptionWindowEntry
{
public:
    virtual ~OptionWindowEntry() = default;
    /// Starts a run over the collected documents. The list is the shell's own: the
    /// window takes out of it the documents it starts a run with or that join the
    /// run in progress; what it leaves waits for the next run, which the shell
    /// prompts when it hears that the run has ended.
    virtual void startToShowWindow(QStringList &filePathList) = 0;
    /// The drop command's whole argument dictionary, for the next run.
    virtual void loadAppleScriptArguments(const QVariantMap &arguments) = 0;
    /// True while the option window is loaded and visible.
    virtual bool isShown() const = 0;
    /// True from the start of a run until it has queued its last document or ended,
    /// also while no window of it is visible (the print order of a droplet's run).
    virtual bool isRunActive() const = 0;
};

/// The job queue (ProgressWinController).
class JobQueueState
{
public:
    /// Answers of showAlertAndCancelIfNeed().
    enum : int { AbortAnswer = 1, ContinueAnswer = 0, PanelFailed = -2 };

    virtual ~JobQueueState() = default;
    /// True while a job is being sent.
    virtual bool isSending() const = 0;
    /// Pauses the running job, asks Abort/Continue with the message key, cancels on
    /// Abort and resumes in any case. Answers AbortAnswer, ContinueAnswer or PanelFailed.
    virtual int showAlertAndCancelIfNeed(const QString &messageKey) = 0;
};

/// The option-pane plug-in host (PanePlugInMgr).
class PanePlugInHost
{
public:
    virtual ~PanePlugInHost() = default;
    /// Loads the option-pane plug-in bundles. May throw platform::Exception.
    virtual bool loadPlugIns() = 0;
    /// Builds the next unbuilt pane view; false when every pane is built.
    virtual bool loadPanelView() = 0;
};

/// The file-type service (AppFileType).
class FileTypeLoader
{
public:
    virtual ~FileTypeLoader() = default;
    /// Loads the file-type descriptions. May throw platform::Exception.
    virtual void loadFileTypePlugIns() = 0;
};

/// The configuration service (AppPreference), as far as the shell uses it.
class ShellPreferences
{
public:
    virtual ~ShellPreferences() = default;
    /// The profile settings folders; created when missing and `createIfNeed`.
    virtual QStringList profileFolderPathArray(bool createIfNeed) = 0;
    /// The server text encoding. Asked once at start so the service exists.
    virtual platform::TextEncoding stringEncodingForServer() = 0;
};

/// The About panel (AboutPanelController).
class AboutPanel
{
public:
    virtual ~AboutPanel() = default;
    virtual void runModal() = 0;
};

/// The preferences window. Optional: while there is none the Preferences item
/// stays disabled.
class PreferencesPanel
{
public:
    virtual ~PreferencesPanel() = default;
    virtual void showPreferencePanel() = 0;
};

} // namespace lobpress
