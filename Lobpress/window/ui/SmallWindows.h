#pragma once
// Gives the program's small windows their views: the print-order window, the
// job-name sheet and the loading-progress window. Call once, on the main thread,
// once the application object exists; each window is made when its controller
// first needs it. (The About panel makes its own: AboutPanel::showModal.)

void installSmallWindows();
