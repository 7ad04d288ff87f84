#include "platform/widgets/MessageBoxPresenter.h"

#include <QApplication>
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
    Qt::TextFormat messageFormat = Qt::AutoText, informativeFormat = Qt::AutoText;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        for (auto *label : box->findChildren<QLabel *>()) {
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
    EXPECT_EQ(presenter.runModal(request), AlertSecondButtonReturn);
    EXPECT_EQ(shownMessage, request.messageText);
    EXPECT_EQ(shownInformative, request.informativeText);
    EXPECT_EQ(messageFormat, Qt::PlainText);
    EXPECT_EQ(informativeFormat, Qt::PlainText);
}
