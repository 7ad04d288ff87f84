/*
 * Paints a round dial with tick marks and two hands from one stored date and time. setDateTime
 * keeps the value and schedules a repaint; paintEvent then works everything out from the current
 * widget size and palette, so a resize or a disabled state needs no extra bookkeeping.
 */
#include "Lobpress/options/ui/AnalogClockView.h"

#include <QPainter>
#include <QtMath>
#include <algorithm>

namespace {
constexpr int kFaceSize = 130;
constexpr double kHourHand = 0.5;
constexpr double kMinuteHand = 0.8;
constexpr int kHourMarks = 12;
} // namespace

AnalogClockView::AnalogClockView(QWidget *parent) : QWidget(parent) {}

void AnalogClockView::setDateTime(const QDateTime &dateTime)
{
    m_dateTime = dateTime;
    update();
}

QSize AnalogClockView::sizeHint() const
{
    return {kFaceSize, kFaceSize};
}

void AnalogClockView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Two pixels less than the shorter side leave room for the outline.
    const int side = std::min(width(), height()) - 2;
    const QPointF centre(width() / 2.0, height() / 2.0);
    const double radius = side / 2.0;
    const QColor ink = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
    p.setPen(QPen(ink, 1));
    p.setBrush(palette().color(QPalette::Base));
    p.drawEllipse(centre, radius, radius);
    for (int i = 0; i < kHourMarks; ++i) {
        // Angles run clockwise from twelve and y grows downwards, hence (sin a, -cos a): i = 3
        // gives (1, 0), three o'clock.
        const double a = i * 2 * M_PI / kHourMarks;
        p.drawLine(centre + QPointF(std::sin(a), -std::cos(a)) * radius * 0.88,
                   centre + QPointF(std::sin(a), -std::cos(a)) * radius);
    }
    const QTime time = m_dateTime.toLocalTime().time();
    const double minuteAngle = time.minute() * 2 * M_PI / 60;
    // Minutes move the hour hand too: 15:30 gives 3.5 / 12 of a turn, 105 degrees.
    const double hourAngle = ((time.hour() % 12) + time.minute() / 60.0) * 2 * M_PI / 12;
    p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre, centre + QPointF(std::sin(hourAngle), -std::cos(hourAngle)) * radius * kHourHand);
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre, centre + QPointF(std::sin(minuteAngle), -std::cos(minuteAngle)) * radius * kMinuteHand);
}
