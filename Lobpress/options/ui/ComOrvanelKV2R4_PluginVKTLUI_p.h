#pragma once
// Private helpers of the option control view, shared by its build and behaviour files.

#include "Lobpress/options/ui/ComOrvanelKV2R4_PluginVKTLUI.h"

#include <QRect>
#include <QString>
#include <optional>

class QLabel;
class QFont;
class QFontMetrics;
class QDateTime;

namespace vktlui {

class RowPlacer;

/// The nominal row of the description's geometry; every vertical measure scales
/// with what the widgets need at the current font.
inline constexpr double kRow = 24.0;
inline constexpr double kLabelHeight = 20.0;
inline constexpr int kIconSize = 24;
inline constexpr int kSmallIconSize = 16;
inline constexpr int kNumberIconSize = 48;
inline constexpr int kSideButtonWidth = 100;
inline constexpr int kSideButtonReserve = 104;
inline constexpr int kFieldRightMargin = 15;
inline constexpr int kSliderLeft = 48;
inline constexpr int kSliderInset = 92;
inline constexpr double kSliderHeight = 30.0;
inline constexpr double kSliderDrop = 50.0;
inline constexpr int kStopLabelWidth = 40;
inline constexpr int kStopLabelThumbInset = 13;
inline constexpr int kSliderTicks = 10;
inline constexpr int kDefaultNumberFieldWidth = 100;
inline constexpr int kDigitWidth = 7;
inline constexpr int kFieldPadding = 14;
inline constexpr int kDateFieldWidth = 110;
inline constexpr int kTimeFieldWidth = 95;
inline constexpr int kCalendarSize = 155;
inline constexpr int kClockSize = 130;
inline constexpr int kChildRowStart = 72;
inline constexpr int kPickerGap = 4;
/// The narrowest a text field may become, whatever its neighbours ask for: room
/// for a few characters and the caret.
inline constexpr int kMinFieldWidth = 60;
/// The head column never takes more than this share of the width.
inline constexpr int kMaxHeadShare = 3;

/// How many times the nominal 24-point row the widgets of this font need.
double rowScale(const QWidget *view);

/// Shows the date in one of the four date pickers, without its change signals.
void showDateInPicker(QWidget *picker, const QDateTime &date);

/// A label as the descriptions use them: plain text, no frame, not selectable.
QLabel *makeLabel(QWidget *parent, const QString &text);

/// The text with its first "%@" replaced by min and its second by max; the texts
/// put in are never scanned again.
QString fillRange(QString text, const QString &min, const QString &max);
/// The number of digits after the first "." of a text (0 without one).
int fractionDigits(const QString &text);
/// A title in a label that wraps at the given width ("\r" breaks its lines), placed
/// `below` points under the running top line; answers how many points taller
/// than one label row it is, which the caller drops the rows below by.
double placeWrappedLabel(const RowPlacer &row, QLabel *label, double x, double below, double width);
/// The text broken into lines no wider than `width` (at its "\r", "\n" and
/// between words); a single word wider than that is elided.
QStringList wrapLines(const QString &text, const QFontMetrics &metrics, int width);

/// The slider position that a value text names; a number beyond an int is
/// refused with a log line and gives nothing.
std::optional<int> sliderValueOf(const QString &text);

/// Places widgets in the description's geometry, measured from the top: a rect
/// "a points below the running top line, h high" lands at top + s·(a − h).
class RowPlacer
{
public:
    RowPlacer(double scale, int width) : m_scale(scale), m_width(width) {}
    QRect rect(double x, double below, double w, double h) const;
    void place(QWidget *widget, double x, double below, double w, double h) const;
    /// Moves the running top line down by the points (scaled).
    void drop(double points) { m_top += m_scale * points; }
    double top() const { return m_top; }
    double scale() const { return m_scale; }
    int width() const { return m_width; }

private:
    double m_scale;
    int m_width;
    double m_top = 0;
};

} // namespace vktlui
