// The launcher with a user's hand at its windows, for the README's launcher run. The
// test places this program as the executable of a private copy of Lobgate.app and
// has the local print server's run script start it with the documents, exactly as
// scripts/run.sh starts the launcher. It runs the launcher's own start-up
// (runLobgate); the hand goes the README's way: OK in the print-order window the
// documents open, "Setting the destination", Add, the server's address (from
// LOBGATE_LAUNCHER_HAND_SERVER) and a name in the HTTP dialog, OK, the new
// destination chosen in the chooser, OK, and Next. It notes what it did in the
// report file the test names (LOBGATE_PRINT_HAND_REPORT, shared with the product's
// hand):
//   launcher <step>[ <what the window showed>]   one line per step; the print-order
//                                                window's OK as "launcher order" and
//                                                its documents, TAB between them
//   alert <text>                                 a message box came up: the hand
//                                                closes it and ends the launcher
// The launcher window is rendered before Next to the PNG LOBGATE_LAUNCHER_HAND_RENDER names.

#include "../HandSupport.h"
#include "Lobgate/ui/LobgateWindow.h"
#include "Lobgate/ui/LobgateWiring.h"
#include "Lobpress/printorder/PrintOrderWinController.h"
#include "Lobpress/printorder/ui/PrintOrderWindow.h"
#include "Lobwire/ChooserSheetConroller.h"
#include "Lobwire/HttpAuthWinController.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

/// How often the hand looks at the windows (a poll, not a pause: it acts on what it sees).
constexpr int kLookIntervalMs = 10;
/// The exit code of a run an alert ended.
constexpr int kAlertedExitCode = 3;

const QString kDestinationName = QStringLiteral("Local print server");

QDialog *visibleDialog(QObject *window)
{
    auto *dialog = qobject_cast<QDialog *>(window);
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

template <typename T> T *child(QWidget *window, const char *name)
{
    return window->findChild<T *>(QString::fromLatin1(name));
}

class LauncherHand : public QObject
{
public:
    LauncherHand(QString reportPath, QString renderPath, QString server)
        : m_reportPath(std::move(reportPath)), m_renderPath(std::move(renderPath)), m_server(std::move(server))
    {
        connect(&m_look, &QTimer::timeout, this, [this] { look(); });
        m_look.start(kLookIntervalMs);
    }

private:
    void look()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible()) {
                note(hand::alertLine(box));
                m_look.stop();
                box->reject();
                QCoreApplication::exit(kAlertedExitCode);
                return;
            }
        }
        auto *order = qobject_cast<PrintOrderWindow *>(PrintOrderWinController::sharedInstance().window());
        if (order && order->isVisible()) {
            note("launcher order "
                 + PrintOrderWinController::sharedInstance()
                       .editedFilePathArray()
                       .value_or(QStringList())
                       .join(u'\t')
                       .toUtf8());
            QTest::mouseClick(order->okButton(), Qt::LeftButton);
            return;
        }
        QDialog *httpDialog = visibleDialog(HttpAuthWinController::sharedInstance().window());
        if (httpDialog) {
            if (!m_addressGiven) {
                m_addressGiven = true;
                QTest::keyClicks(child<QLineEdit>(httpDialog, "mSettingName"), kDestinationName);
                QTest::keyClicks(child<QLineEdit>(httpDialog, "mServerAddress"), m_server);
                note("launcher HTTP dialog OK " + m_server.toUtf8());
                QTest::mouseClick(child<QPushButton>(httpDialog, "_okButton"), Qt::LeftButton);
            }
            return;
        }
        if (QDialog *chooser = visibleDialog(ChooserSheetConroller::sharedInstance().window())) {
            chooserStep(chooser);
            return;
        }
        auto *window = hand::topLevel<LobgateWindow>();
        if (!window || !window->isVisible() || QApplication::activeModalWidget())
            return;
        if (!m_chooserOpened) {
            m_chooserOpened = true;
            note("launcher setting");
            QTest::mouseClick(window->settingButton(), Qt::LeftButton);
        } else if (m_chooserClosed && !m_nextPressed && window->nextButton()->isEnabled()) {
            m_nextPressed = true;
            if (!m_renderPath.isEmpty())
                window->grab().save(m_renderPath);
            note("launcher next " + window->productPopup()->currentText().toUtf8() + '\t'
                 + window->printerPopup()->currentText().toUtf8());
            QTest::mouseClick(window->nextButton(), Qt::LeftButton);
        }
    }

    void chooserStep(QDialog *chooser)
    {
        if (!m_addClicked) {
            m_addClicked = true;
            note("launcher add");
            QTest::mouseClick(child<QPushButton>(chooser, "_addHttpSettingButton"), Qt::LeftButton);
            return;
        }
        // The HTTP dialog has closed: the new destination is chosen and the chooser closed.
        if (!m_addressGiven || m_chooserClosed)
            return;
        auto *list = child<QTableView>(chooser, "_dstListView");
        if (!list || list->model()->rowCount() == 0)
            return;
        const QRect row = list->visualRect(list->model()->index(0, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        m_chooserClosed = true;
        note("launcher chooser OK " + list->model()->index(0, 0).data().toString().toUtf8());
        QTest::mouseClick(child<QPushButton>(chooser, "_okButton"), Qt::LeftButton);
    }

    void note(const QByteArray &line) const { hand::note(m_reportPath, line); }

    QString m_reportPath;
    QString m_renderPath;
    QString m_server;
    QTimer m_look;
    bool m_chooserOpened = false;
    bool m_addClicked = false;
    bool m_addressGiven = false;
    bool m_chooserClosed = false;
    bool m_nextPressed = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lobgate"));
    LauncherHand hand(qEnvironmentVariable("LOBGATE_PRINT_HAND_REPORT"),
                      qEnvironmentVariable("LOBGATE_LAUNCHER_HAND_RENDER"),
                      qEnvironmentVariable("LOBGATE_LAUNCHER_HAND_SERVER"));
    return lobgate::runLobgate(app);
}
