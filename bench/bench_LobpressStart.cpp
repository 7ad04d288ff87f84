// Lobpress started with a printer-list hand-off file and a document, as the
// launcher and other programs start it, until its option window has painted itself
// with every product pane built: the program's own start-up (runLobpress) with one
// watch added, which writes the first paint's time (CLOCK_MONOTONIC) to the file
// named by LOBPRESS_BENCH_SHOWN_FILE and then presses Cancel; the run then quits by
// itself.
//
// It runs as the executable of a copy of Lobpress.app (so it finds that bundle as
// the program finds its own) and is timed from outside, process start to the paint,
// by bench/gtk_print_dialog.sh against the GTK print dialog.
//
//   LOBPRESS_BENCH_SHOWN_FILE=FILE <copy>/Contents/MacOS/Lobpress HAND_OFF DOCUMENT

#include "ShownWatch.h"

#include "Lobpress/ui/ShellApplication.h"

#include <QApplication>

#include <cstdio>

namespace {

constexpr const char *kShownFileVariable = "LOBPRESS_BENCH_SHOWN_FILE";

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty(kShownFileVariable)) {
        std::fprintf(stderr, "bench_LobpressStart: set %s to the file the shown time goes to\n", kShownFileVariable);
        return 2;
    }
    // The same start as Lobpress's main, with the watch.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lobpress"));
    benchshown::ShownWatch watch(qEnvironmentVariable(kShownFileVariable));
    return lobpress::ui::runLobpress(app);
}
