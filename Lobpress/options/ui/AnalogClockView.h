#pragma once
// The clock face of a date control: shows the hours and minutes of its date with
// two hands. It is a picture of the time, set from the other pickers.

#include <QDateTime>
#include <QWidget>

class AnalogClockView : public QWidget
{
    Q_OBJECT
public:
    explicit AnalogClockView(QWidget *parent = nullptr);

    QDateTime dateTime() const { return m_dateTime; }
    void setDateTime(const QDateTime &dateTime);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QDateTime m_dateTime;
};
