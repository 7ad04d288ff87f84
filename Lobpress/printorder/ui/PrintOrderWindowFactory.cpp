/*
 * Registers a lambda that builds the window around the shared controller, which it holds by
 * reference, not as a copy.
 */
#include "Lobpress/printorder/ui/PrintOrderWindowFactory.h"

#include "Lobpress/printorder/PrintOrderWinController.h"
#include "Lobpress/printorder/ui/PrintOrderWindow.h"

void installPrintOrderWindow()
{
    PrintOrderWinController &printOrder = PrintOrderWinController::sharedInstance();
    printOrder.setWindowFactory([&printOrder] { return std::make_unique<PrintOrderWindow>(printOrder); });
}
