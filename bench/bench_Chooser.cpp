// The destination chooser sheet with 500 destinations stored, each with its
// password in the Secret Service, next to a bare Qt dialog with the same widgets (a
// table of the 500 names, the same buttons, a popup and two labels), without
// controller, model or user defaults. Run it inside scripts/with-session-bus.sh: the
// passwords then lie in a real gnome-keyring; without a session bus it says so and
// every look-up ends at once, which measures nothing of the keyring.
//
//   ChooserOpen / BareOpen      the sheet opened on its parent window: the sheet
//                               start (the stored list read from the user defaults),
//                               the list model reloaded and the sheet shown, until it
//                               has painted itself; the bare dialog filled and shown
//   ListWithPasswords           for reference: the same stored list read with every
//                               password looked up, one request per destination (as
//                               the sheet start did before it left them for later)
//   ChooserSelect / BareSelect  one click's worth of selection: a row selected in the
//                               shown table, until the controller's state is back in
//                               the view (buttons, caption) and the table has painted
//   ChooserMove / BareMove      one drop: a row moved from the top to the middle of the
//                               list, until the table has painted
//
// Usage (a Release build; the program sets the offscreen platform itself):
//   bench_Chooser --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//                 --benchmark_report_aggregates_only=true

#include "support/TestEnvironment.h"

#include "Common/AppPreference.h"
#include "Lobwire/ChooserSheetConroller.h"
#include "Lobwire/HttpAuthWinController.h"
#include "Lobwire/ui/ChooserListModel.h"
#include "Lobwire/ui/ChooserWindow.h"
#include "platform/Alert.h"
#include "platform/CredentialStore.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
using Table = ChooserSheetConroller::Table;

constexpr int kDestinations = 500;
constexpr int kMoveTo = kDestinations / 2;
constexpr int kPaintBoundMs = 5000;

QString destinationName(int i)
{
    return QStringLiteral("Destination %1").arg(i, 3, 10, QLatin1Char('0'));
}

/// Notes the widget's first paint after arm().
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget *widget) : m_widget(widget) { widget->installEventFilter(this); }
    void arm() { m_painted = false; }
    /// Handles events until the widget has painted itself; false past the bound.
    bool wait()
    {
        const QDeadlineTimer deadline(kPaintBoundMs);
        while (!m_painted && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        return m_painted;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint)
            m_painted = true;
        return false;
    }

private:
    QWidget *m_widget;
    bool m_painted = false;
};

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void fail(benchmark::State &state, const char *what)
{
    state.SkipWithError(what);
}

/// Times each iteration's action until `painted` has painted itself; `action`
/// answers false when it did not do what it should.
void timeActions(benchmark::State &state, QWidget *painted, const std::function<bool(int iteration)> &action)
{
    PaintWatch paint(painted);
    int iteration = 0;
    for (auto _ : state) {
        paint.arm();
        const auto start = Clock::now();
        const bool done = action(iteration++);
        const bool shown = paint.wait();
        state.SetIterationTime(secondsSince(start));
        if (!done || !shown)
            return fail(state, "the action did not show");
    }
}

/// Brings the first rows in sight again (a move before may have scrolled away).
void scrollToTop(QTableView *table)
{
    table->scrollToTop();
    QCoreApplication::processEvents();
}

/// The row each iteration selects: one of the rows in sight, another each time (a
/// row out of sight repaints nothing).
int selectedRowOf(int iteration)
{
    constexpr int kRowsInSight = 5;
    return (iteration + 1) % kRowsInSight;
}

// ------------------------------------------------------------ the product

struct Product
{
    Product()
    {
        QList<DestinationInfoPtr> list;
        for (int i = 0; i < kDestinations; ++i) {
            DestinationInfoPtr record = DestinationInfo::create();
            record->setNbpType(DestinationInfo::kHttpType);
            record->setHttpDestinationName(destinationName(i));
            record->setNbpObject(QStringLiteral("Printer%1").arg(i));
            record->setNbpZone(QStringLiteral("10.0.%1.%2").arg(i / 250).arg(i % 250 + 1));
            record->setIsUseAuthentication(true);
            record->setUserName(QStringLiteral("user%1").arg(i));
            record->setPassword(QStringLiteral("password-%1").arg(i));
            list << record;
        }
        keyring = platform::credentials::isAvailable();
        std::fprintf(stderr, "%s\n",
                     keyring ? "passwords in the session bus's Secret Service"
                             : "no Secret Service: every password look-up ends at once (not the keyring's figure)");
        AppPreference::sharedInstance().saveDestinationInfoList(list, AppPreference::kDestinationsHttpKey);
        chooser.setWindowFactory([this] { return std::make_unique<ChooserWindow>(chooser); });
        parent.resize(760, 520);
        parent.show();
        chooser.loadWindow();
        window = qobject_cast<ChooserWindow *>(chooser.window());
        table = window->tableView(Table::DstList);
    }
    bool open()
    {
        PaintWatch paint(window);
        chooser.showSheet(&parent, [] {});
        return paint.wait();
    }
    void close() { chooser.sheetCancel(); }

    platform::ScriptedAlertPresenter alerts;
    bool keyring = false;
    HttpAuthWinController dialog;
    ChooserSheetConroller chooser{&dialog};
    QWidget parent;
    ChooserWindow *window = nullptr;
    QTableView *table = nullptr;
};

Product &product()
{
    static auto *instance = new Product; // made once, after the application object
    return *instance;
}

void ChooserOpen(benchmark::State &state)
{
    Product &p = product();
    for (auto _ : state) {
        const auto start = Clock::now();
        const bool painted = p.open();
        state.SetIterationTime(secondsSince(start));
        if (!painted || p.chooser.windowState().destinations.size() != kDestinations)
            return fail(state, "the sheet did not show its 500 destinations");
        p.close();
    }
}

void ListWithPasswords(benchmark::State &state)
{
    Product &p = product();
    for (auto _ : state) {
        const auto start = Clock::now();
        const auto list = AppPreference::sharedInstance().destinationInfoListForKey(
            AppPreference::kDestinationsHttpKey, AppPreference::PasswordRead::FromStore);
        state.SetIterationTime(secondsSince(start));
        const bool read = list && list->size() == kDestinations
                          && (!p.keyring || list->back()->password() == QStringLiteral("password-499"));
        if (!read)
            return fail(state, "the list did not come with its passwords");
    }
}

void ChooserSelect(benchmark::State &state)
{
    Product &p = product();
    if (!p.open())
        return fail(state, "the sheet did not show");
    scrollToTop(p.table);
    timeActions(state, p.table->viewport(), [&p](int iteration) {
        const int row = selectedRowOf(iteration);
        p.table->selectionModel()->select(p.table->model()->index(row, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return p.chooser.windowState().dstSelection == QList<int>{row};
    });
    p.close();
}

void ChooserMove(benchmark::State &state)
{
    Product &p = product();
    if (!p.open())
        return fail(state, "the sheet did not show");
    ChooserListModel *model = p.window->model(Table::DstList);
    timeActions(state, p.table->viewport(), [model](int) {
        // The drag's data (made as the drag starts) and the drop.
        const std::unique_ptr<QMimeData> drag(model->mimeData({model->index(0, 0)}));
        return model->dropMimeData(drag.get(), Qt::MoveAction, kMoveTo, 0, QModelIndex());
    });
    p.close();
}

// ------------------------------------------------------------ the bare dialog

struct Bare
{
    Bare()
    {
        parent.resize(760, 520);
        parent.show();
        dialog = new QDialog(&parent, Qt::Dialog);
        dialog->setWindowModality(Qt::WindowModal);
        auto *layout = new QVBoxLayout(dialog);
        auto *popup = new QComboBox;
        popup->addItem(QStringLiteral("HTTP"), 1);
        layout->addWidget(popup);
        auto *lists = new QHBoxLayout;
        table = new QTableWidget(0, 1);
        table->setHorizontalHeaderLabels({QStringLiteral("Destination")});
        table->horizontalHeader()->setStretchLastSection(true);
        table->verticalHeader()->hide();
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        lists->addWidget(table);
        auto *box = new QVBoxLayout;
        for (const char *title : {"Add", "Edit"})
            box->addWidget(new QPushButton(QString::fromLatin1(title)));
        box->addWidget(new QLabel(QStringLiteral("Address:")));
        caption = new QLabel;
        box->addWidget(caption);
        lists->addLayout(box);
        layout->addLayout(lists);
        auto *buttons = new QHBoxLayout;
        for (const char *title : {"Delete", "Cancel", "OK"})
            buttons->addWidget(new QPushButton(QString::fromLatin1(title)));
        layout->addLayout(buttons);
        QObject::connect(table, &QTableWidget::itemSelectionChanged, caption, [this] {
            const QList<QTableWidgetItem *> items = table->selectedItems();
            caption->setText(items.size() == 1 ? items.front()->text() : QString());
        });
    }
    bool open()
    {
        PaintWatch paint(dialog);
        table->setRowCount(kDestinations);
        for (int i = 0; i < kDestinations; ++i)
            table->setItem(i, 0, new QTableWidgetItem(destinationName(i)));
        dialog->show();
        return paint.wait();
    }
    void close()
    {
        dialog->hide();
        table->setRowCount(0);
    }

    QWidget parent;
    QDialog *dialog = nullptr;
    QTableWidget *table = nullptr;
    QLabel *caption = nullptr;
};

Bare &bare()
{
    static auto *instance = new Bare;
    return *instance;
}

void BareOpen(benchmark::State &state)
{
    Bare &b = bare();
    for (auto _ : state) {
        const auto start = Clock::now();
        const bool painted = b.open();
        state.SetIterationTime(secondsSince(start));
        if (!painted)
            return fail(state, "the bare dialog did not show");
        b.close();
    }
}

void BareSelect(benchmark::State &state)
{
    Bare &b = bare();
    if (!b.open())
        return fail(state, "the bare dialog did not show");
    scrollToTop(b.table);
    timeActions(state, b.table->viewport(), [&b](int iteration) {
        b.table->selectRow(selectedRowOf(iteration));
        return true;
    });
    b.close();
}

void BareMove(benchmark::State &state)
{
    Bare &b = bare();
    if (!b.open())
        return fail(state, "the bare dialog did not show");
    timeActions(state, b.table->viewport(), [&b](int) {
        QTableWidgetItem *item = b.table->takeItem(0, 0);
        b.table->removeRow(0);
        b.table->insertRow(kMoveTo - 1);
        b.table->setItem(kMoveTo - 1, 0, item);
        b.table->selectRow(kMoveTo - 1);
        return true;
    });
    b.close();
}

} // namespace

BENCHMARK(ChooserOpen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BareOpen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(ListWithPasswords)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(ChooserSelect)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);
BENCHMARK(BareSelect)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);
BENCHMARK(ChooserMove)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);
BENCHMARK(BareMove)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);

int main(int argc, char **argv)
{
    qputenv("LOBPRESS_MAIN_BUNDLE", QByteArray(LOBPRESS_BUNDLE_DIR));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testenv::usePrivateSettingsRoots();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
