#pragma once
// The up/down arrow pair beside a number field: a value between a minimum and a
// maximum that the arrows move by one increment (repeating while held, never
// wrapping). It has no text of its own; the number field beside it shows the value.

#include <QWidget>

class QToolButton;

class OptionStepper : public QWidget
{
    Q_OBJECT
public:
    explicit OptionStepper(QWidget *parent = nullptr);

    double value() const { return m_value; }
    /// Takes the value, held inside the range; emits nothing.
    void setValue(double value);
    double minimum() const { return m_min; }
    double maximum() const { return m_max; }
    void setRange(double minimum, double maximum);
    double increment() const { return m_increment; }
    void setIncrement(double increment) { m_increment = increment; }

    /// One step up (positive) or down (negative), as a click on an arrow does.
    void step(int steps);

    QSize sizeHint() const override;

signals:
    /// The user moved the value with an arrow.
    void stepped();

protected:
    void changeEvent(QEvent *event) override;

private:
    QToolButton *m_up;
    QToolButton *m_down;
    double m_value = 0;
    double m_min = 0;
    double m_max = 0;
    double m_increment = 1;
};
