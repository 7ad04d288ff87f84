/*
 * Drives a modal alert from within its own event loop: a zero-delay timer is queued before
 * runModal blocks, fires once the box is up, inspects its labels and clicks a button so that
 * runModal can return. The first test compares the texts, their format and the answer; the second
 * counts the lines the informative text wraps to and saves a picture of each alert.
 */
#include "platform/widgets/MessageBoxPresenter.h"

#include <QApplication>
#include <QDir>
#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

using namespace platform;

// Alert texts carry file names and server replies: they must show as typed.
TEST(MessageBoxPresenter, ShowsBothTextsAsPlainTextAndAnswersTheClickedButton)
{
    MessageBoxPresenter presenter;
    QString shownMessage, shownInformative;
    // Both start as AutoText, so a label that is not found fails the PlainText checks below.
    Qt::TextFormat messageFormat = Qt::AutoText, informativeFormat = Qt::AutoText;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        for (auto *label : box->findChildren<QLabel *>()) {
            // These object names are set inside QMessageBox, not by the presenter; they are how
            // the two labels are told apart.
            if (label->objectName() == QLatin1String("qt_msgbox_label")) {
                shownMessage = label->text();
                messageFormat = label->textFormat();
            } else if (label->objectName() == QLatin1String("qt_msgbox_informativelabel")) {
                shownInformative = label->text();
                informativeFormat = label->textFormat();
            }
        }
        for (auto *b : box->buttons())
            if (b->text() == QLatin1String("Continue"))
                b->click();
    });
    AlertRequest request;
    request.messageText = QStringLiteral("<b>job</b>");
    request.informativeText = QStringLiteral("<i>report.pdf</i>");
    request.buttons = {QStringLiteral("Abort"), QStringLiteral("Continue")};
    // The answer goes by position in request.buttons: "Continue" is the second entry, so its click
    // must give AlertSecondButtonReturn.
    EXPECT_EQ(presenter.runModal(request), AlertSecondButtonReturn);
    EXPECT_EQ(shownMessage, request.messageText);
    EXPECT_EQ(shownInformative, request.informativeText);
    EXPECT_EQ(messageFormat, Qt::PlainText);
    EXPECT_EQ(informativeFormat, Qt::PlainText);
}

// An alert is as wide as its text needs, up to the width of a desktop message box:
// a line of text stays one line, a long one wraps in a wide column.
TEST(MessageBoxPresenter, TheTextGetsTheWidthItNeedsBeforeItWraps)
{
    const struct
    {
        const char *name;
        QString informative;
        int maxLines;
    } cases[] = {
        {"one short line", QStringLiteral("The document was sent."), 1},
        {"one sentence", QStringLiteral("The printer name is not valid on the print server."), 1},
        {"two sentences",
         QStringLiteral("The printer list could not be read from the server. Check the server address "
                        "and the proxy settings."),
         2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxPresenter presenter;
        int lines = 0;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
            ASSERT_TRUE(label);
            // Lays the text out again in the width the label really got and divides the height by
            // the line spacing: a height of 30 with a spacing of 15 gives 2 lines.
            lines = label->fontMetrics().boundingRect(label->contentsRect(), Qt::TextWordWrap, label->text()).height()
                    / label->fontMetrics().lineSpacing();
            const QString folder = QStringLiteral(LOBPRESS_BINARY_DIR "/tests/platform/renders");
            // Saving a picture does not create missing folders, so the path is made first.
            QDir().mkpath(folder);
            box->grab().save(folder
                             + QStringLiteral("/Alert-%1.png").arg(QString::fromLatin1(c.name).replace(u' ', u'-')));
            // The request names no buttons, so this relies on the box having at least one of its
            // own.
            box->buttons().front()->click();
        });
        AlertRequest request;
        request.style = AlertStyle::Warning;
        request.messageText = QStringLiteral("Http Error");
        request.informativeText = c.informative;
        presenter.runModal(request);
        // The count stays 0 if the callback stopped before measuring, and this catches it.
        EXPECT_GE(lines, 1);
        EXPECT_LE(lines, c.maxLines);
    }
}
