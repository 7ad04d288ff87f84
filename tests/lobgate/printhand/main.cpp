// The product's Lobpress with a user's hand at its option window, for the launcher's
// end-to-end test. The test places this program as the executable of a private copy
// of a product application, so that the launcher starts it with the hand-off file
// and the documents exactly as it starts the product. It runs the product's own
// start-up (runLobpress: its bundle, its bus name, its services and windows); the
// hand presses Print each time the option window shows a document, and notes what
// the window showed in the report file the test names:
//   print <destination popup text>\t<document caption>\t<window title>
//                                                         one line per Print pressed
//   alert <text>                                          a message box came up
// The first showing is rendered to the PNG the test names.

#include "../HandSupport.h"
#include "Lobpress/ui/ShellApplication.h"
#include "Lobpress/window/ui/OptionWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

/// How often the hand looks at the windows (a poll, not a pause: it acts on what it sees).
constexpr int kLookIntervalMs = 10;

class PrintHand : public QObject
{
public:
    PrintHand(QString reportPath, QString renderPath)
        : m_reportPath(std::move(reportPath)), m_renderPath(std::move(renderPath))
    {
        connect(&m_look, &QTimer::timeout, this, [this] { look(); });
        m_look.start(kLookIntervalMs);
    }

private:
    void look()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible() && !m_alerted.contains(box)) {
                m_alerted.append(box);
                note(hand::alertLine(box));
            }
        }
        auto *window = hand::topLevel<lobpress::window::OptionWindow>();
        if (!window || !window->isVisible() || !window->printButton()->isEnabled())
            return;
        // One press per document: the window shows the next one under its caption, and
        // a window that stays on the same document after Print is left to the test.
        const QString caption = window->fileNameField()->text();
        if (m_pressed && caption == m_lastCaption)
            return;
        if (!m_rendered && !m_renderPath.isEmpty())
            m_rendered = window->grab().save(m_renderPath);
        note("print " + window->destinationPopup()->currentText().toUtf8() + '\t' + caption.toUtf8() + '\t'
             + window->windowTitle().toUtf8());
        m_lastCaption = caption;
        m_pressed = true;
        QTest::mouseClick(window->printButton(), Qt::LeftButton);
    }

    void note(const QByteArray &line) const { hand::note(m_reportPath, line); }

    QString m_reportPath;
    QString m_renderPath;
    QTimer m_look;
    QList<QObject *> m_alerted;
    QString m_lastCaption;
    bool m_pressed = false;
    bool m_rendered = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lobpress"));
    PrintHand hand(qEnvironmentVariable("LOBGATE_PRINT_HAND_REPORT"),
                   qEnvironmentVariable("LOBGATE_PRINT_HAND_RENDER"));
    return lobpress::ui::runLobpress(app);
}
