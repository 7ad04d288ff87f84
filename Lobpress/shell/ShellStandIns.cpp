/*
 * Stands in for the option window by recording and logging each run and each argument dictionary.
 */
#include "Lobpress/shell/ShellStandIns.h"

#include "platform/SystemLog.h"

namespace lobpress {

void LoggingOptionWindow::startToShowWindow(QStringList &filePathList)
{
    // The caller's list is read but not emptied, so its documents stay collected afterwards.
    m_runs.append(filePathList);
    platform::log::write(QStringLiteral("startToShowWindow: %1 document(s): %2")
                             .arg(filePathList.size())
                             .arg(filePathList.join(QStringLiteral(", "))));
}

void LoggingOptionWindow::loadAppleScriptArguments(const QVariantMap &arguments)
{
    m_scriptArguments.append(arguments);
    // Only the keys are logged, in the map's sorted order.
    platform::log::write(
        QStringLiteral("loadAppleScriptArguments: %1").arg(QStringList(arguments.keys()).join(QStringLiteral(", "))));
}

} // namespace lobpress
