#include "platform/widgets/MessageBoxPresenter.h"

#include "platform/NotificationQueue.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace platform {

namespace {

/// How far a line of an alert's text may run before it wraps: about the width the
/// desktop's own message boxes give their text.
constexpr int kMaxTextWidth = 480;

/// Lets the label be as wide as its longest line (up to the limit), so that a short
/// text stays on one line instead of wrapping in a narrow column.
void widenForText(QLabel *label)
{
    if (!label)
        return;
    int widest = 0;
    for (const QString &line : label->text().split(u'\n'))
        widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
    // An average character more: the label's own layout must not wrap the last word.
    const QMargins margins = label->contentsMargins();
    label->setMinimumWidth(std::min(kMaxTextWidth, widest + margins.left() + margins.right() + 2 * label->margin()
                                                       + std::max(0, label->indent())
                                                       + label->fontMetrics().averageCharWidth()));
}

} // namespace

int MessageBoxPresenter::runModal(const AlertRequest &request)
{
    // A sheet is modal to its window only, like the platform's sheets.
    QWidget *parent = request.sheet ? qobject_cast<QWidget *>(request.window.data()) : nullptr;
    QMessageBox box(parent ? parent->window() : nullptr);
    if (parent)
        box.setWindowModality(Qt::WindowModal);
    switch (request.style) {
    case AlertStyle::Informational: box.setIcon(QMessageBox::Information); break;
    case AlertStyle::Critical: box.setIcon(QMessageBox::Critical); break;
    case AlertStyle::Warning: box.setIcon(QMessageBox::Warning); break;
    }
    box.setText(request.messageText);
    box.setInformativeText(request.informativeText);
    // Texts may come from files and servers: never let them be read as markup.
    box.setTextFormat(Qt::PlainText);
    // QMessageBox applies the text format to the main text only.
    if (auto *informative = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    widenForText(box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label")));
    widenForText(box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")));
    const QStringList titles = request.buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : request.buttons;
    QList<QAbstractButton *> buttons;
    for (int i = 0; i < titles.size(); ++i) {
        // The first button is the default one; the second is also the Escape answer.
        const auto role = i == 0 ? QMessageBox::AcceptRole
                                 : (i == 1 ? QMessageBox::RejectRole : QMessageBox::ActionRole);
        auto *b = box.addButton(titles.at(i), role);
        if (i == 0)
            box.setDefaultButton(b);
        buttons.append(b);
    }
    ModalSession modal;
    box.exec();
    const int index = int(buttons.indexOf(box.clickedButton()));
    return AlertFirstButtonReturn + (index < 0 ? 0 : index);
}

void MessageBoxPresenter::beep()
{
    QApplication::beep();
}

void MessageBoxPresenter::install()
{
    static MessageBoxPresenter presenter;
    setAlertPresenter(&presenter);
}

} // namespace platform
