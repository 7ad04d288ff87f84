#include "Lobpress/shell/ShellStandIns.h"

#include "platform/Alert.h"
#include "platform/Bundle.h"
#include "platform/SystemLog.h"

namespace lobpress {

void LoggingOptionWindow::startToShowWindow(QStringList &filePathList)
{
    m_runs.append(filePathList);
    platform::log::write(QStringLiteral("startToShowWindow: %1 document(s): %2")
                             .arg(filePathList.size())
                             .arg(filePathList.join(QStringLiteral(", "))));
}

void LoggingOptionWindow::loadAppleScriptArguments(const QVariantMap &arguments)
{
    m_scriptArguments.append(arguments);
    platform::log::write(
        QStringLiteral("loadAppleScriptArguments: %1").arg(QStringList(arguments.keys()).join(QStringLiteral(", "))));
}

void AlertAboutPanel::runModal()
{
    const platform::Bundle &bundle = platform::Bundle::main();
    const auto info = [&](const char *key) {
        return bundle.objectForInfoDictionaryKey(QString::fromLatin1(key)).toString();
    };
    platform::AlertRequest request;
    request.style = platform::AlertStyle::Informational;
    request.messageText = info("CFBundleName");
    request.informativeText = QStringLiteral("%1 (%2)\n%3")
                                  .arg(info("CFBundleShortVersionString"), info("CFBundleVersion"),
                                       info("NSHumanReadableCopyright"));
    platform::runAlert(request);
}

} // namespace lobpress
