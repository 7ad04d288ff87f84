// The option window as a user meets it, against the local print server of the tests.
//
// Showing: a run started with a printer-list hand-off file and one document
// (OptionWinController::startToShowWindow) through the program's own view
// (installOptionWindow: OptionWindow with the product's panes loaded from
// Lobpress.app/Contents/PlugIns), until the window has painted itself with its panes
// built. The reference is a bare Qt window with the same widgets: the shown option
// window is described at run time (each widget by its nearest Qt class, with its
// geometry, texts, items and tab pages) and the bare window is built from that
// description with plain Qt classes, no plug-ins, no rule engine, no controller.
//
//   DropToShownFirst / BareShownFirst  the first showing of a fresh process (the
//                       program runs itself once per iteration); the product's clock
//                       holds the program's launch steps (Product::install) and the
//                       drop, the bare one builds and shows its tree; install_ms is
//                       the product's launch part
//   DropToShown         a later drop in a running program (window and panes exist)
//   BareShown           the bare window shown again in a running program
//   BareBuiltAndShown   the bare window built and shown in a running program
//   DropToShownTree     DropToShown with the panes in the tree style (the outline
//                       beside the tab view)
//   StyleSwitch         one choice in the view-style popup (tabs to tree or back) in
//                       the shown window, until the tab view has painted itself again
//
// Printing: from pressing Print in the shown window to the moment the print server
// has recorded LP_ISSTART (its request log, polled every kPollMicros); the job then
// runs to its end outside the clock. The job task's own step pauses before
// LP_ISSTART (kPausesBeforeIsStartMs) are counted in; beyond_pauses_ms takes them
// out. PostToIsStart posts the same LP_ISSTART request straight to the server, the
// server's own share of the figure.
//
// Usage (a Release build; the program sets the offscreen platform itself):
//   bench_OptionWindow --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//                      --benchmark_report_aggregates_only=true

#include "lobpress/PrintServerFixture.h"

#include "Common/cgi/LobpressHttpCmd.h"
#include "Lobpress/plugins/PanePlugInMgr.h"
#include "Lobpress/plugins/ui/PanePlugInControls.h"
#include "Lobpress/window/OptionWinController.h"
#include "Lobpress/window/PrinterListFile.h"
#include "Lobpress/window/ui/OptionWindow.h"
#include "Lobpress/window/ui/SmallWindows.h"
#include "platform/Alert.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTcpSocket>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <QToolButton>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>

namespace {

using lobpress::window::OptionWinController;
using lobpress::window::OptionWindow;
using Clock = std::chrono::steady_clock;

const QString kBundle = QStringLiteral(LOBPRESS_BUNDLE_DIR);
constexpr const char *kChildSwitch = "--show-once";
constexpr const char *kProductMode = "product";
constexpr const char *kBareMode = "bare";
constexpr const char *kFiguresMarker = "figures: ";
const QString kPrinter = QStringLiteral("LobpressPrinter");

/// The job task's step pauses before LP_ISSTART leaves: the first step (the progress
/// window), the job start and the LP_ISSTART step each wait 0.2 s on their timer.
constexpr double kStepPauseMs = 200;
constexpr int kStepsBeforeIsStart = 3;
constexpr double kPausesBeforeIsStartMs = kStepPauseMs * kStepsBeforeIsStart;

/// How often the server's request log is looked at while waiting for LP_ISSTART.
constexpr unsigned long kPollMicros = 200;
/// Upper bounds of the waits (a bound, not a pause: each wait ends on its condition).
constexpr int kShowTimeoutMs = 30000;
constexpr int kJobTimeoutMs = 60000;
constexpr int kDocumentBytes = 5000;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// ------------------------------------------------------------ the run's files

QString writeHandOff(const QString &serverAddress)
{
    static int serial = 0;
    const QString path = lobpress::window::PrinterListFile::pathPrefix() + QStringLiteral("_bench%1").arg(++serial);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QStringLiteral("%1\thttp\t%2\t0\t0\tLocal print server").arg(serverAddress, kPrinter).toUtf8());
    return path;
}

QString writeDocument()
{
    const QString path = testenv::freshDirectory(QStringLiteral("documents")) + QStringLiteral("/Bench.pdf");
    QByteArray bytes("%PDF-1.4\n");
    for (int i = 0; i < kDocumentBytes; ++i)
        bytes.append(char(i % 256));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// ------------------------------------------------------------ painted

/// Notes the window's first paint after arm().
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget *window) : m_window(window) { window->installEventFilter(this); }
    void arm() { m_painted = false; }
    /// Handles events until the window has painted itself; false past the bound.
    bool wait()
    {
        return QTest::qWaitFor([this] { return m_painted; }, kShowTimeoutMs);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Paint)
            m_painted = true;
        return false;
    }

private:
    QWidget *m_window;
    bool m_painted = false;
};

// ------------------------------------------------------------ the product

struct RunOwner : lobpress::window::OptionRunOwner
{
    int quits = 0;
    void runEnded() override {}
    void quitAppIfNeed() override { ++quits; }
};

/// The program's option window with its run owner.
struct Product
{
    OptionWinController *controller = nullptr;
    OptionWindow *window = nullptr;
    RunOwner owner;

    /// What the program does at launch: the pane host with its control builder, the
    /// small windows, the option window, and the pane plug-ins loaded (their views
    /// are built when the window first needs them, or by the idle ticks before).
    bool install()
    {
        lobpress::plugins::PanePlugInControls::installInSharedHost();
        installSmallWindows();
        controller = &lobpress::window::installOptionWindow();
        controller->setRunOwner(&owner);
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *found = qobject_cast<OptionWindow *>(widget))
                window = found;
        return window && lobpress::plugins::PanePlugInMgr::sharedInstance().loadPlugIns();
    }
};

// ------------------------------------------------------------ the window's census

/// The Qt classes a bare window is built of. A leaf builds its own inner widgets
/// (a spin box its line edit, a tree view its scroll bars), so its children are not
/// described; a container's are.
struct BareKind
{
    std::function<QWidget *(QWidget *parent)> make;
    bool leaf;
};

template <typename W> BareKind kind(bool leaf)
{
    return {[](QWidget *parent) -> QWidget * { return new W(parent); }, leaf};
}

const std::map<QString, BareKind> &bareKinds()
{
    static const std::map<QString, BareKind> kinds{
        {QStringLiteral("QWidget"), kind<QWidget>(false)},
        {QStringLiteral("QFrame"), kind<QFrame>(false)},
        {QStringLiteral("QGroupBox"), kind<QGroupBox>(false)},
        {QStringLiteral("QTabWidget"), kind<QTabWidget>(false)},
        {QStringLiteral("QStackedWidget"), kind<QStackedWidget>(false)},
        {QStringLiteral("QScrollArea"), kind<QScrollArea>(false)},
        {QStringLiteral("QSplitter"), kind<QSplitter>(false)},
        {QStringLiteral("QLabel"), kind<QLabel>(true)},
        {QStringLiteral("QPushButton"), kind<QPushButton>(true)},
        {QStringLiteral("QToolButton"), kind<QToolButton>(true)},
        {QStringLiteral("QCheckBox"), kind<QCheckBox>(true)},
        {QStringLiteral("QRadioButton"), kind<QRadioButton>(true)},
        {QStringLiteral("QComboBox"), kind<QComboBox>(true)},
        {QStringLiteral("QLineEdit"), kind<QLineEdit>(true)},
        {QStringLiteral("QSpinBox"), kind<QSpinBox>(true)},
        {QStringLiteral("QDoubleSpinBox"), kind<QDoubleSpinBox>(true)},
        {QStringLiteral("QDateEdit"), kind<QDateEdit>(true)},
        {QStringLiteral("QDateTimeEdit"), kind<QDateTimeEdit>(true)},
        {QStringLiteral("QSlider"), kind<QSlider>(true)},
        {QStringLiteral("QScrollBar"), kind<QScrollBar>(true)},
        {QStringLiteral("QProgressBar"), kind<QProgressBar>(true)},
        {QStringLiteral("QTabBar"), kind<QTabBar>(true)},
        {QStringLiteral("QTreeWidget"), kind<QTreeWidget>(true)},
        {QStringLiteral("QListWidget"), kind<QListWidget>(true)},
        {QStringLiteral("QTextEdit"), kind<QTextEdit>(true)},
        {QStringLiteral("QPlainTextEdit"), kind<QPlainTextEdit>(true)},
    };
    return kinds;
}

/// The nearest Qt class of a widget that a bare window can build.
QString bareClass(const QWidget *widget)
{
    for (const QMetaObject *meta = widget->metaObject(); meta; meta = meta->superClass()) {
        const QString name = QString::fromLatin1(meta->className());
        if (bareKinds().count(name))
            return name;
    }
    return QStringLiteral("QWidget");
}

QJsonObject describe(QWidget *widget);

QJsonArray describeAll(const QList<QWidget *> &widgets)
{
    QJsonArray children;
    for (QWidget *child : widgets)
        if (child && !child->isWindow())
            children.append(describe(child));
    return children;
}

/// One widget with what the bare window needs to build it alike.
QJsonObject describe(QWidget *widget)
{
    const QString cls = bareClass(widget);
    const QRect g = widget->geometry();
    QJsonObject node{{QStringLiteral("class"), cls},
                     {QStringLiteral("geometry"), QJsonArray{g.x(), g.y(), g.width(), g.height()}},
                     {QStringLiteral("hidden"), widget->isHidden()}};
    if (auto *label = qobject_cast<QLabel *>(widget))
        node.insert(QStringLiteral("text"), label->text());
    else if (auto *button = qobject_cast<QAbstractButton *>(widget))
        node.insert(QStringLiteral("text"), button->text());
    else if (auto *field = qobject_cast<QLineEdit *>(widget))
        node.insert(QStringLiteral("text"), field->text());
    if (auto *popup = qobject_cast<QComboBox *>(widget)) {
        QJsonArray items;
        for (int i = 0; i < popup->count(); ++i)
            items.append(popup->itemText(i));
        node.insert(QStringLiteral("items"), items);
        // A popup whose list the program has asked for holds its list view already.
        bool listBuilt = false;
        for (const QObject *child : popup->children())
            listBuilt = listBuilt || child->inherits("QComboBoxPrivateContainer");
        node.insert(QStringLiteral("listBuilt"), listBuilt);
    }
    if (bareKinds().at(cls).leaf)
        return node;

    QList<QWidget *> children;
    if (auto *tabs = qobject_cast<QTabWidget *>(widget)) {
        QJsonArray labels;
        for (int i = 0; i < tabs->count(); ++i) {
            children << tabs->widget(i);
            labels.append(tabs->tabText(i));
        }
        node.insert(QStringLiteral("tabs"), labels);
        node.insert(QStringLiteral("tabBarHidden"), tabs->tabBar()->isHidden());
    } else if (auto *stack = qobject_cast<QStackedWidget *>(widget)) {
        for (int i = 0; i < stack->count(); ++i)
            children << stack->widget(i);
    } else if (auto *area = qobject_cast<QScrollArea *>(widget)) {
        children << area->widget();
    } else if (auto *splitter = qobject_cast<QSplitter *>(widget)) {
        for (int i = 0; i < splitter->count(); ++i)
            children << splitter->widget(i);
    } else {
        children = widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    }
    node.insert(QStringLiteral("children"), describeAll(children));
    return node;
}

/// Builds one described widget (and its described children) under `parent`.
QWidget *buildBare(const QJsonObject &node, QWidget *parent)
{
    const BareKind &k = bareKinds().at(node.value(QStringLiteral("class")).toString());
    QWidget *widget = k.make(parent);
    const QJsonArray g = node.value(QStringLiteral("geometry")).toArray();
    widget->setGeometry(g.at(0).toInt(), g.at(1).toInt(), g.at(2).toInt(), g.at(3).toInt());
    const QString text = node.value(QStringLiteral("text")).toString();
    if (auto *label = qobject_cast<QLabel *>(widget))
        label->setText(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(widget))
        button->setText(text);
    else if (auto *field = qobject_cast<QLineEdit *>(widget))
        field->setText(text);
    if (auto *popup = qobject_cast<QComboBox *>(widget)) {
        for (const QJsonValue &item : node.value(QStringLiteral("items")).toArray())
            popup->addItem(item.toString());
        if (node.value(QStringLiteral("listBuilt")).toBool())
            popup->view();
    }

    const QJsonArray children = node.value(QStringLiteral("children")).toArray();
    if (auto *tabs = qobject_cast<QTabWidget *>(widget)) {
        const QJsonArray labels = node.value(QStringLiteral("tabs")).toArray();
        for (int i = 0; i < children.size(); ++i)
            tabs->addTab(buildBare(children.at(i).toObject(), nullptr), labels.at(i).toString());
        tabs->tabBar()->setHidden(node.value(QStringLiteral("tabBarHidden")).toBool());
    } else if (auto *stack = qobject_cast<QStackedWidget *>(widget)) {
        for (const QJsonValue &child : children)
            stack->addWidget(buildBare(child.toObject(), nullptr));
    } else if (auto *area = qobject_cast<QScrollArea *>(widget)) {
        if (!children.isEmpty())
            area->setWidget(buildBare(children.first().toObject(), nullptr));
    } else if (auto *splitter = qobject_cast<QSplitter *>(widget)) {
        for (const QJsonValue &child : children)
            splitter->addWidget(buildBare(child.toObject(), nullptr));
    } else {
        for (const QJsonValue &child : children)
            buildBare(child.toObject(), widget);
    }
    // Tab and stack pages are shown by their container.
    if (parent && node.value(QStringLiteral("hidden")).toBool())
        widget->hide();
    return widget;
}

/// Every widget below a window (inner widgets of the Qt classes included) by nearest
/// Qt class: the two windows' counts must match.
std::map<QString, int> census(QWidget *window)
{
    std::map<QString, int> counts;
    for (QWidget *widget : window->findChildren<QWidget *>())
        if (!widget->isWindow())
            ++counts[bareClass(widget)];
    return counts;
}

int widgetCount(const std::map<QString, int> &counts)
{
    int total = 0;
    for (const auto &[name, count] : counts)
        total += count;
    return total;
}

/// The description of the shown option window, kept for the bare benchmarks.
QJsonObject &shownWindow()
{
    static QJsonObject description;
    return description;
}
std::map<QString, int> &shownCensus()
{
    static std::map<QString, int> counts;
    return counts;
}

QString describedWindowPath()
{
    return testenv::root() + QStringLiteral("/option-window.json");
}

// ------------------------------------------------------------ the running program

/// The server, the program's option window and one document, made once.
struct Fixture
{
    PrintServer server;
    Product product;
    QString document = writeDocument();
    std::unique_ptr<PaintWatch> paint;
    platform::ScriptedAlertPresenter alerts;

    Fixture()
    {
        if (!server.isRunning()) {
            std::fprintf(stderr, "bench_OptionWindow: no print server: %s\n", qPrintable(server.startError()));
            std::exit(1);
        }
        server.setPrinters({kPrinter});
        if (!product.install()) {
            std::fprintf(stderr, "bench_OptionWindow: no pane plug-in in %s/Contents/PlugIns\n", qPrintable(kBundle));
            std::exit(1);
        }
        paint = std::make_unique<PaintWatch>(product.window);
        if (!showDocument()) {
            std::fprintf(stderr, "bench_OptionWindow: the option window did not show\n");
            std::exit(1);
        }
        // What the bare windows are built from: the option window as shown.
        shownWindow() = describe(product.window);
        shownCensus() = census(product.window);
        QFile file(describedWindowPath());
        if (file.open(QIODevice::WriteOnly))
            file.write(QJsonDocument(shownWindow()).toJson(QJsonDocument::Compact));
        cancel();
    }

    /// A drop with the hand-off file and the document, until the window has painted.
    bool showDocument()
    {
        QStringList collected{writeHandOff(server.address()), document};
        paint->arm();
        product.controller->startToShowWindow(collected);
        return paint->wait() && product.window->isVisible();
    }

    void cancel()
    {
        QTest::mouseClick(product.window->cancelButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    bool alertShown(benchmark::State &state)
    {
        if (alerts.requests().empty())
            return false;
        const auto &alert = alerts.requests().front();
        state.SkipWithError(qPrintable(QStringLiteral("alert: %1 %2").arg(alert.messageText, alert.informativeText)));
        return true;
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void DropToShown(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (!f.showDocument()) {
            state.SkipWithError("the option window did not show");
            return;
        }
        state.SetIterationTime(millisecondsSince(start) / 1e3);
        f.cancel();
        if (f.alertShown(state))
            return;
    }
    state.counters["widgets"] = widgetCount(census(f.product.window));
}

void DropToShownTree(benchmark::State &state)
{
    Fixture &f = fixture();
    f.product.window->setViewStyle(OptionWindow::TreeStyle);
    DropToShown(state);
    f.product.window->setViewStyle(OptionWindow::TabsStyle);
}

void StyleSwitch(benchmark::State &state)
{
    Fixture &f = fixture();
    if (!f.showDocument()) {
        state.SkipWithError("the option window did not show");
        return;
    }
    QComboBox *popup = f.product.window->viewStylePopup();
    PaintWatch paint(f.product.window->tabView());
    bool tree = false;
    for (auto _ : state) {
        tree = !tree;
        const int index = tree ? 1 : 0;
        paint.arm();
        const Clock::time_point start = Clock::now();
        popup->setCurrentIndex(index);
        emit popup->activated(index);
        if (!paint.wait()) {
            state.SkipWithError("the tab view did not paint");
            break;
        }
        state.SetIterationTime(millisecondsSince(start) / 1e3);
    }
    f.product.window->setViewStyle(OptionWindow::TabsStyle);
    f.cancel();
}

void BareShown(benchmark::State &state)
{
    fixture();
    std::unique_ptr<QWidget> window(buildBare(shownWindow(), nullptr));
    PaintWatch paint(window.get());
    for (auto _ : state) {
        window->hide();
        QCoreApplication::processEvents();
        paint.arm();
        const Clock::time_point start = Clock::now();
        window->show();
        if (!paint.wait()) {
            state.SkipWithError("the bare window did not show");
            return;
        }
        state.SetIterationTime(millisecondsSince(start) / 1e3);
    }
    state.counters["widgets"] = widgetCount(census(window.get()));
}

void BareBuiltAndShown(benchmark::State &state)
{
    fixture();
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        std::unique_ptr<QWidget> window(buildBare(shownWindow(), nullptr));
        PaintWatch paint(window.get());
        window->show();
        if (!paint.wait()) {
            state.SkipWithError("the bare window did not show");
            return;
        }
        state.SetIterationTime(millisecondsSince(start) / 1e3);
        if (census(window.get()) != shownCensus()) {
            state.SkipWithError("the bare window's widgets differ from the option window's");
            return;
        }
    }
}

// ------------------------------------------------------------ Print to LP_ISSTART

/// The server's request log, read from where it stood when the clock started.
class RequestLog
{
public:
    explicit RequestLog(const PrintServer &server) : m_path(server.spoolDirectory() + QStringLiteral("/commands.jsonl"))
    {
        m_offset = QFileInfo(m_path).size();
    }
    /// Waits, polling, until the log holds a request for `command` past the offset.
    bool waitFor(const char *command)
    {
        const QByteArray needle = QByteArray("\"command\": \"") + command + '"';
        const Clock::time_point start = Clock::now();
        while (millisecondsSince(start) < kJobTimeoutMs) {
            QCoreApplication::processEvents();
            if (QFileInfo(m_path).size() > m_offset) {
                QFile file(m_path);
                if (file.open(QIODevice::ReadOnly) && file.seek(m_offset) && file.readAll().contains(needle))
                    return true;
            }
            QThread::usleep(kPollMicros);
        }
        return false;
    }

private:
    QString m_path;
    qint64 m_offset = 0;
};

void PrintToIsStart(benchmark::State &state)
{
    Fixture &f = fixture();
    double beyond = 0;
    for (auto _ : state) {
        if (!f.showDocument()) {
            state.SkipWithError("the option window did not show");
            return;
        }
        const int quitsBefore = f.product.owner.quits;
        const int sessionsBefore = int(f.server.sessions().size());
        RequestLog log(f.server);
        const Clock::time_point start = Clock::now();
        QTest::mouseClick(f.product.window->printButton(), Qt::LeftButton);
        if (!log.waitFor("LP_ISSTART")) {
            state.SkipWithError("the server saw no LP_ISSTART");
            return;
        }
        const double ms = millisecondsSince(start);
        state.SetIterationTime(ms / 1e3);
        beyond += ms - kPausesBeforeIsStartMs;
        // The job runs to its end before the next press; it must have arrived whole.
        if (!QTest::qWaitFor([&] { return f.product.owner.quits > quitsBefore; }, kJobTimeoutMs)
            || int(f.server.sessions().size()) != sessionsBefore + 1
            || f.server.jobState(f.server.sessions().back()) != QStringLiteral("ended")) {
            state.SkipWithError("the job did not end at the server");
            return;
        }
        if (f.alertShown(state))
            return;
    }
    state.counters["beyond_pauses_ms"] = benchmark::Counter(beyond, benchmark::Counter::kAvgIterations);
    state.counters["pauses_ms"] = kPausesBeforeIsStartMs;
}

/// The LP_ISSTART request the product sent last, as the server recorded it.
PrintServer::Command lastIsStart(const PrintServer &server)
{
    const QList<PrintServer::Command> commands = server.commands();
    for (auto it = commands.crbegin(); it != commands.crend(); ++it)
        if (it->command == QStringLiteral("LP_ISSTART"))
            return *it;
    return {};
}

void PostToIsStart(benchmark::State &state)
{
    Fixture &f = fixture();
    PrintServer::Command request = lastIsStart(f.server);
    if (request.command.isEmpty()) {
        // No print has run yet in this process: run one to learn the request.
        const int quits = f.product.owner.quits;
        if (f.showDocument()) {
            QTest::mouseClick(f.product.window->printButton(), Qt::LeftButton);
            if (QTest::qWaitFor([&] { return f.product.owner.quits > quits; }, kJobTimeoutMs))
                request = lastIsStart(f.server);
        }
        if (request.command.isEmpty()) {
            state.SkipWithError("no LP_ISSTART request to post");
            return;
        }
    }
    const QUrl url = LobpressHttpCmdExtensionMethods::lobpressCgiUrl(f.server.address(), nullptr);
    const QByteArray bytes = QStringLiteral("POST %1 HTTP/1.1\r\nHost: %2\r\nContent-Type: %3\r\n"
                                            "Content-Length: %4\r\nConnection: close\r\n\r\n")
                                 .arg(url.path(), f.server.address(), request.contentType)
                                 .arg(request.body.size())
                                 .toLatin1()
                             + request.body;
    for (auto _ : state) {
        RequestLog log(f.server);
        QTcpSocket socket;
        const Clock::time_point start = Clock::now();
        socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(f.server.port()));
        if (!socket.waitForConnected(kJobTimeoutMs)) {
            state.SkipWithError("no connection to the server");
            return;
        }
        socket.write(bytes);
        socket.flush();
        if (!log.waitFor("LP_ISSTART")) {
            state.SkipWithError("the server saw no LP_ISSTART");
            return;
        }
        state.SetIterationTime(millisecondsSince(start) / 1e3);
        // The reply is read to its end outside the clock.
        while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(kJobTimeoutMs))
            socket.readAll();
    }
}

// ------------------------------------------------------------ the first showing

/// Runs this program again for one first showing; it prints "figures: <ms> <install ms>".
void firstShowing(benchmark::State &state, const char *mode)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildSwitch), QLatin1String(mode),
                                                              f.server.address(), f.document, describedWindowPath()});
        if (!child.waitForFinished(-1) || child.exitCode() != 0) {
            state.SkipWithError(qPrintable(QStringLiteral("the measuring child failed: %1")
                                               .arg(QString::fromLocal8Bit(child.readAllStandardError()))));
            return;
        }
        QStringList figures;
        for (const QString &line : QString::fromLatin1(child.readAllStandardOutput()).split(u'\n'))
            if (line.startsWith(QLatin1String(kFiguresMarker)))
                figures = line.mid(int(std::strlen(kFiguresMarker))).split(u' ');
        state.SetIterationTime(figures.value(0).toDouble() / 1e3);
        state.counters["install_ms"] = figures.value(1).toDouble();
    }
}

void DropToShownFirst(benchmark::State &state)
{
    firstShowing(state, kProductMode);
}

void BareShownFirst(benchmark::State &state)
{
    firstShowing(state, kBareMode);
}

int runChild(const QString &mode, const QString &serverAddress, const QString &document, const QString &descriptionPath)
{
    platform::ScriptedAlertPresenter alerts;
    double installMs = 0;
    double ms = 0;
    if (mode == QLatin1String(kProductMode)) {
        QStringList collected{writeHandOff(serverAddress), document};
        const Clock::time_point start = Clock::now();
        Product product;
        if (!product.install())
            return 1;
        installMs = millisecondsSince(start);
        PaintWatch paint(product.window);
        paint.arm();
        product.controller->startToShowWindow(collected);
        if (!paint.wait() || !alerts.requests().empty())
            return 1;
        ms = millisecondsSince(start);
    } else {
        QFile file(descriptionPath);
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        const QJsonObject description = QJsonDocument::fromJson(file.readAll()).object();
        const Clock::time_point start = Clock::now();
        std::unique_ptr<QWidget> window(buildBare(description, nullptr));
        PaintWatch paint(window.get());
        window->show();
        if (!paint.wait())
            return 1;
        ms = millisecondsSince(start);
    }
    std::printf("\n%s%.3f %.3f\n", kFiguresMarker, ms, installMs);
    return 0;
}

void printCensus()
{
    fixture();
    std::unique_ptr<QWidget> bare(buildBare(shownWindow(), nullptr));
    const std::map<QString, int> bareCounts = census(bare.get());
    std::fprintf(stderr, "widgets of the shown option window (nearest Qt class: option window / bare window):\n");
    std::map<QString, int> all = shownCensus();
    for (const auto &[name, count] : bareCounts)
        all.emplace(name, 0);
    for (const auto &[name, count] : all) {
        const auto it = bareCounts.find(name);
        std::fprintf(stderr, "  %-16s %4d / %4d\n", qPrintable(name),
                     shownCensus().count(name) ? shownCensus().at(name) : 0, it == bareCounts.end() ? 0 : it->second);
    }
    std::fprintf(stderr, "  %-16s %4d / %4d\n", "total", widgetCount(shownCensus()), widgetCount(bareCounts));
}

} // namespace

BENCHMARK(DropToShown)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(DropToShownTree)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(StyleSwitch)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BareShown)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BareBuiltAndShown)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(DropToShownFirst)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BareShownFirst)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(PrintToIsStart)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(PostToIsStart)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

int main(int argc, char **argv)
{
    // The program reads its configuration and panes from the built Lobpress.app.
    qputenv("LOBPRESS_MAIN_BUNDLE", kBundle.toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A measuring child: the switch, the mode, the server, the document and the
    // described window; it keeps its parent's private settings.
    const bool child = argc == 6 && std::strcmp(argv[1], kChildSwitch) == 0;
    if (!child)
        testenv::usePrivateSettingsRoots();
    QApplication app(argc, argv);
    if (child)
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                        QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    printCensus();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
