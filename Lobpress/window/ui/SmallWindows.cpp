#include "Lobpress/window/ui/SmallWindows.h"

#include "Lobpress/window/JobNameWinController.h"
#include "Lobpress/printorder/PrintOrderWinController.h"
#include "Lobpress/window/SimpleProgressWinController.h"
#include "Lobpress/window/ui/JobNameWindow.h"
#include "Lobpress/printorder/ui/PrintOrderWindow.h"
#include "Lobpress/window/ui/SimpleProgressWindow.h"

void installSmallWindows()
{
    PrintOrderWinController &printOrder = PrintOrderWinController::sharedInstance();
    printOrder.setWindowFactory([&printOrder] { return std::make_unique<PrintOrderWindow>(printOrder); });
    JobNameWinController &jobName = JobNameWinController::sharedInstance();
    jobName.setWindowFactory([&jobName] { return std::make_unique<JobNameWindow>(jobName); });
    SimpleProgressWinController &progress = SimpleProgressWinController::sharedInstance();
    progress.setWindowFactory([&progress] { return std::make_unique<SimpleProgressWindow>(progress); });
}
