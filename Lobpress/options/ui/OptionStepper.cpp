/*
 * Stacks an up and a down arrow whose clicks, repeated while held, move a stored number by one
 * increment within its range and then signal the step.
 */
#include "Lobpress/options/ui/OptionStepper.h"

#include <QEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int kStepperWidth = 18;
constexpr int kStepperHeight = 24;
} // namespace

OptionStepper::OptionStepper(QWidget *parent)
    : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton *arrow : {m_up, m_down}) {
        arrow->setAutoRepeat(true);
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(arrow);
    }
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    connect(m_up, &QToolButton::clicked, this, [this] { step(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { step(-1); });
}

void OptionStepper::setValue(double value)
{
    // With inverted bounds the upper one is raised to the minimum, since std::clamp is undefined
    // for low above high: a range of 5 to 2 gives 5.
    m_value = std::clamp(value, m_min, std::max(m_min, m_max));
}

void OptionStepper::setRange(double minimum, double maximum)
{
    m_min = minimum;
    m_max = maximum;
    // Pulls the held value into the new range without emitting stepped().
    setValue(m_value);
}

void OptionStepper::step(int steps)
{
    if (!isEnabled())
        return;
    setValue(m_value + steps * m_increment);
    // Emitted after the value is stored, and also when clamping at a limit left it unchanged.
    emit stepped();
}

QSize OptionStepper::sizeHint() const
{
    return {kStepperWidth, kStepperHeight};
}

void OptionStepper::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        m_up->setEnabled(isEnabled());
        m_down->setEnabled(isEnabled());
    }
    QWidget::changeEvent(event);
}
