#pragma once
// The launcher window's drop area: accepts files dragged onto it (folders too;
// the controller skips them), frames itself, and while a drag of files is over it
// draws a 2-point highlight in the selection colour. A drop hands the local paths
// to its delegate, when one is set.

#include <QStringList>
#include <QWidget>
#include <functional>

class QMimeData;

class DragAndDropView : public QWidget
{
    Q_OBJECT
public:
    using Delegate = std::function<void(const QStringList &paths)>;

    /// The highlight's width.
    static constexpr int kHighlightWidth = 2;

    explicit DragAndDropView(QWidget *parent = nullptr);

    void setMoDelegateInit() { m_delegate = nullptr; }
    void setDelegate(Delegate delegate) { m_delegate = std::move(delegate); }
    bool isDragging() const { return m_dragging; }
    void setDragging(bool dragging);
    /// The text in the middle of the area.
    void setText(const QString &text);
    QString text() const { return m_text; }

    /// The local file paths a drag carries, in order.
    static QStringList fileListInDraggingInfo(const QMimeData *data);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Delegate m_delegate;
    QString m_text;
    bool m_dragging = false;
};
