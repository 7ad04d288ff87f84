/*
 * Registers the views of the small windows with their controllers. Only factories are handed over
 * here; they capture the shared controllers by reference, and each builds its window when called,
 * passing it the controller it shows.
 */
#include "Lobpress/window/ui/SmallWindows.h"

#include "Lobpress/window/JobNameWinController.h"
#include "Lobpress/printorder/ui/PrintOrderWindowFactory.h"
#include "Lobpress/window/SimpleProgressWinController.h"
#include "Lobpress/window/ui/JobNameWindow.h"
#include "Lobpress/window/ui/SimpleProgressWindow.h"

void installSmallWindows()
{
    installPrintOrderWindow();
    JobNameWinController &jobName = JobNameWinController::sharedInstance();
    jobName.setWindowFactory([&jobName] { return std::make_unique<JobNameWindow>(jobName); });
    SimpleProgressWinController &progress = SimpleProgressWinController::sharedInstance();
    progress.setWindowFactory([&progress] { return std::make_unique<SimpleProgressWindow>(progress); });
}
