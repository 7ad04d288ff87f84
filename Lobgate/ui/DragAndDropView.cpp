/*
 * Takes drags that carry local files and passes their paths to the delegate on the drop. The enter
 * handler decides whether a drag is of interest, m_dragging keeps that answer for paintEvent(),
 * and a leave or a drop clears it. The setters only store a value and schedule a repaint.
 */
#include "Lobgate/ui/DragAndDropView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

DragAndDropView::DragAndDropView(QWidget *parent) : QWidget(parent)
{
    setAcceptDrops(true);
}

void DragAndDropView::setDragging(bool dragging)
{
    m_dragging = dragging;
    update();
}

void DragAndDropView::setText(const QString &text)
{
    m_text = text;
    update();
}

QStringList DragAndDropView::fileListInDraggingInfo(const QMimeData *data)
{
    QStringList paths;
    if (!data)
        return paths;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}

void DragAndDropView::dragEnterEvent(QDragEnterEvent *event)
{
    // Left unaccepted, a drag without local files gets no highlight and Qt delivers no drop for
    // it. A mix of one file and one web link is accepted, but only the file's path is passed on.
    if (fileListInDraggingInfo(event->mimeData()).isEmpty())
        return;
    setDragging(true);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void DragAndDropView::dragLeaveEvent(QDragLeaveEvent *event)
{
    setDragging(false);
    event->accept();
}

void DragAndDropView::dropEvent(QDropEvent *event)
{
    const QStringList paths = fileListInDraggingInfo(event->mimeData());
    // Qt sends no leave event after a drop, so the highlight has to be cleared here.
    setDragging(false);
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (m_delegate && !paths.isEmpty())
        m_delegate(paths);
}

void DragAndDropView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(frame);
    if (!m_text.isEmpty()) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, m_text);
    }
    if (m_dragging) {
        QPen pen(palette().color(QPalette::Highlight), kHighlightWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        // The 2-wide pen covers one pixel on each side of its line, so the inset by 1 keeps the
        // whole stroke inside the widget.
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}
