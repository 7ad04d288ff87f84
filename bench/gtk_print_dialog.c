// The reference for Lobpress's start to its option window: GTK 3's print dialog
// showing a CUPS queue's PPD options, in a fresh process.
//
// The dialog is made with the queue named in its print settings and shown. It
// counts as shown once all of these hold: the dialog is mapped; the queue is its
// selected printer and the printer's details (its PPD options, fetched from the
// server and parsed) have arrived, so the dialog has built its option pages; and
// the dialog has painted a frame after that (a redraw is asked for at that moment,
// so the frame that counts holds the options). The time of that frame's end, one X
// round trip after it (the X server has then taken the frame in; CLOCK_MONOTONIC,
// the clock the timing script reads before it starts this process), goes to
// SHOWN_FILE, and the program quits.
//
// As a guard against counting an empty dialog, the dialog's widgets must hold a
// label with OPTION_TEXT (the text of one of the PPD's options); otherwise the
// program fails.
//
//   gtk_print_dialog QUEUE SHOWN_FILE OPTION_TEXT
//
// CUPS_SERVER in the environment names the server (bench/gtk_print_dialog.sh runs
// a private one).

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <stdio.h>
#include <string.h>
#include <time.h>

enum { kArgQueue = 1, kArgShownFile, kArgOptionText, kArgCount };
enum { kExitShown = 0, kExitUsage = 2, kExitFailed = 1 };
static const long long kNanosPerSecond = 1000000000LL;
/// Upper bound of the whole wait: a dialog that never gets its options fails.
static const guint kTimeoutSeconds = 60;

typedef struct
{
    GtkWidget *dialog;
    const char *queue;
    const char *shownFile;
    const char *optionText;
    gboolean mapped;
    gboolean optionsReady;
    gboolean waitingForFrame;
    int exitCode;
} Run;

static long long monotonicNs(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * kNanosPerSecond + now.tv_nsec;
}

static void collect(GtkWidget *widget, gpointer list)
{
    *(GList **)list = g_list_prepend(*(GList **)list, widget);
}

/// Whether a label below `widget` (internal children included) holds the text.
static gboolean holdsLabel(GtkWidget *widget, const char *text)
{
    if (GTK_IS_LABEL(widget)) {
        const char *label = gtk_label_get_text(GTK_LABEL(widget));
        if (label && strstr(label, text))
            return TRUE;
    }
    if (!GTK_IS_CONTAINER(widget))
        return FALSE;
    GList *children = NULL;
    gtk_container_forall(GTK_CONTAINER(widget), collect, &children);
    gboolean found = FALSE;
    for (GList *child = children; child && !found; child = child->next)
        found = holdsLabel(GTK_WIDGET(child->data), text);
    g_list_free(children);
    return found;
}

static void finish(Run *run, int exitCode)
{
    run->exitCode = exitCode;
    gtk_main_quit();
}

static void afterPaint(GdkFrameClock *clock, Run *run)
{
    if (!run->waitingForFrame)
        return;
    run->waitingForFrame = FALSE;
    // One round trip, as the Lobpress side does: the X server has taken the frame in.
    gdk_display_sync(gtk_widget_get_display(run->dialog));
    const long long shown = monotonicNs();
    g_signal_handlers_disconnect_by_data(clock, run);
    if (!holdsLabel(run->dialog, run->optionText)) {
        fprintf(stderr, "gtk_print_dialog: no option \"%s\" in the shown dialog\n", run->optionText);
        finish(run, kExitFailed);
        return;
    }
    FILE *file = fopen(run->shownFile, "w");
    if (!file || fprintf(file, "%lld\n", shown) < 0 || fclose(file) != 0) {
        fprintf(stderr, "gtk_print_dialog: cannot write %s\n", run->shownFile);
        finish(run, kExitFailed);
        return;
    }
    finish(run, kExitShown);
}

/// Once mapped with the options built: the next painted frame is the shown one.
static void checkShown(Run *run)
{
    if (!run->mapped || !run->optionsReady || run->waitingForFrame)
        return;
    run->waitingForFrame = TRUE;
    GdkFrameClock *clock = gtk_widget_get_frame_clock(run->dialog);
    g_signal_connect(clock, "after-paint", G_CALLBACK(afterPaint), run);
    gtk_widget_queue_draw(run->dialog);
}

static void onMapped(GtkWidget *widget, GdkEvent *event, Run *run)
{
    (void)widget;
    (void)event;
    run->mapped = TRUE;
    checkShown(run);
}

static void onDetails(GtkPrinter *printer, gboolean success, Run *run)
{
    if (!success) {
        fprintf(stderr, "gtk_print_dialog: the details of %s did not arrive\n", gtk_printer_get_name(printer));
        finish(run, kExitFailed);
        return;
    }
    run->optionsReady = TRUE;
    checkShown(run);
}

static void onSelectedPrinter(GObject *dialog, GParamSpec *spec, Run *run)
{
    (void)spec;
    GtkPrinter *printer = gtk_print_unix_dialog_get_selected_printer(GTK_PRINT_UNIX_DIALOG(dialog));
    if (!printer || strcmp(gtk_printer_get_name(printer), run->queue) != 0 || run->optionsReady)
        return;
    if (gtk_printer_has_details(printer)) {
        run->optionsReady = TRUE;
        checkShown(run);
    } else {
        // After the dialog's own handler, which builds the option pages.
        g_signal_connect_after(printer, "details-acquired", G_CALLBACK(onDetails), run);
    }
}

static gboolean onTimeout(gpointer data)
{
    Run *run = data;
    fprintf(stderr, "gtk_print_dialog: not shown with %s's options within %u s\n", run->queue, kTimeoutSeconds);
    finish(run, kExitFailed);
    return G_SOURCE_REMOVE;
}

int main(int argc, char **argv)
{
    if (argc != kArgCount) {
        fprintf(stderr, "usage: gtk_print_dialog QUEUE SHOWN_FILE OPTION_TEXT\n");
        return kExitUsage;
    }
    gtk_init(&argc, &argv);
    Run run = {0};
    run.queue = argv[kArgQueue];
    run.shownFile = argv[kArgShownFile];
    run.optionText = argv[kArgOptionText];
    run.exitCode = kExitFailed;

    run.dialog = gtk_print_unix_dialog_new("Print", NULL);
    GtkPrintSettings *settings = gtk_print_settings_new();
    gtk_print_settings_set_printer(settings, run.queue);
    gtk_print_unix_dialog_set_settings(GTK_PRINT_UNIX_DIALOG(run.dialog), settings);
    g_object_unref(settings);
    g_signal_connect(run.dialog, "notify::selected-printer", G_CALLBACK(onSelectedPrinter), &run);
    g_signal_connect(run.dialog, "map-event", G_CALLBACK(onMapped), &run);
    g_timeout_add_seconds(kTimeoutSeconds, onTimeout, &run);
    gtk_widget_show(run.dialog);
    gtk_main();
    gtk_widget_destroy(run.dialog);
    return run.exitCode;
}
