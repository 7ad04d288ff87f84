#pragma once
// Gives the print-order window its view: the shared controller makes a
// PrintOrderWindow when it first needs one. Lobpress (through installSmallWindows)
// and the launcher call it once, on the main thread, once the application object
// exists.

void installPrintOrderWindow();
