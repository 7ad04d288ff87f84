#pragma once
// The least of the shell's services that lets a run start without the option
// window, the job queue and the plug-in host: the single-instance tests drive the
// real delegate with these.

#include "Lobpress/shell/ShellSeams.h"
#include "platform/SystemLog.h"

#include <QList>

namespace lobpress {

/// Logs the collected list it is handed and keeps a copy of each run's list.
/// Shows nothing, so it is never "shown".
class LoggingOptionWindow : public OptionWindowEntry
{
public:
    void startToShowWindow(QStringList &filePathList) override
    {
        m_runs.append(filePathList);
        platform::log::write(QStringLiteral("startToShowWindow: %1 document(s): %2")
                                 .arg(filePathList.size())
                                 .arg(filePathList.join(QStringLiteral(", "))));
    }
    void loadAppleScriptArguments(const QVariantMap &arguments) override
    {
        m_scriptArguments.append(arguments);
        platform::log::write(QStringLiteral("loadAppleScriptArguments: %1")
                                 .arg(QStringList(arguments.keys()).join(QStringLiteral(", "))));
    }
    bool isShown() const override { return false; }
    bool isRunActive() const override { return false; }

    const QList<QStringList> &runs() const { return m_runs; }
    const QList<QVariantMap> &scriptArguments() const { return m_scriptArguments; }

private:
    QList<QStringList> m_runs;
    QList<QVariantMap> m_scriptArguments;
};

/// A job queue that never sends.
class IdleJobQueue : public JobQueueState
{
public:
    bool isSending() const override { return false; }
    int showAlertAndCancelIfNeed(const QString &) override { return PanelFailed; }
};

/// A plug-in host without panes.
class EmptyPlugInHost : public PanePlugInHost
{
public:
    bool loadPlugIns() override { return true; }
    bool loadPanelView() override { return false; }
};

/// A file-type service with nothing to load.
class EmptyFileTypes : public FileTypeLoader
{
public:
    void loadFileTypePlugIns() override {}
};

} // namespace lobpress
