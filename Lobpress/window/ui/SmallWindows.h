#pragma once
// Gives the program's small windows their views: the print-order window, the
// job-name sheet, the loading-progress window and the About panel. Call once, on
// the main thread, once the application object exists; each window is made when
// its controller first needs it.

void installSmallWindows();
