/*
 * Forwards the shell's interface calls to the process-wide services behind them, holding no state
 * of its own; the singleton is looked up anew on each call.
 */
#include "Lobpress/shell/ShellServiceAdapters.h"

#include "Common/AppFileType.h"
#include "Common/AppPreference.h"
#include "Lobpress/jobs/ProgressWinController.h"

namespace lobpress {

// showAlertAndCancelIfNeed() passes the controller's number through untranslated, so both sets
// must agree on 1, 0 and -2; a mismatch stops the build instead of turning an Abort into another
// answer.
static_assert(ProgressWinController::kAlertAbort == JobQueueState::AbortAnswer
              && ProgressWinController::kAlertContinue == JobQueueState::ContinueAnswer
              && ProgressWinController::kAlertFailed == JobQueueState::PanelFailed);

QStringList AppPreferenceSeam::profileFolderPathArray(bool createIfNeed)
{
    return AppPreference::sharedInstance().profileFolderPathArray(createIfNeed);
}

platform::TextEncoding AppPreferenceSeam::stringEncodingForServer()
{
    return AppPreference::sharedInstance().stringEncodingForServer();
}

void AppFileTypeSeam::loadFileTypePlugIns()
{
    AppFileType::sharedInstance().loadFileTypePlugIns();
}

bool ProgressWinSeam::isSending() const
{
    return ProgressWinController::sharedInstance().isSending();
}

int ProgressWinSeam::showAlertAndCancelIfNeed(const QString &messageKey)
{
    return ProgressWinController::sharedInstance().showAlertAndCancelIfNeed(messageKey);
}

} // namespace lobpress
