// Building the option control view's widgets from its description.

#include "Lobpress/options/ui/ComOrvanelKV2R4_PluginVKTLUI.h"
#include "Lobpress/options/ui/ComOrvanelKV2R4_PluginVKTLUI_p.h"

#include "Lobpress/options/DecimalText.h"
#include "Lobpress/options/ui/AnalogClockView.h"
#include "Lobpress/options/ui/PluginTextFields.h"
#include "Common/ui/ControlHelpers.h"
#include "Common/ui/LengthFormatters.h"
#include "Lobpress/options/ui/OptionStepper.h"
#include "platform/Bundle.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <optional>

using namespace vktlui;

namespace {

// The family and size serve only to measure how wide the slider's end labels must be. The labels
// themselves are drawn in the view's own font at 0.75 of its size, so changing these constants
// moves label edges, not lettering.
const QString kSliderEndFontFamily = QStringLiteral("Helvetica Neue");
constexpr int kSliderEndFontSize = 15;

// An absent key gives an invalid QDateTime, which createControls reads as "no limit on this side".
// Callers must therefore test isValid() before passing the result on.
QDateTime dateOrNull(const ControlDescription &d, const QString &key)
{
    if (!d.has(key))
        return QDateTime();
    return descriptionDate(d.dictionary().value(key));
}

/// What a check box (or a radio button) needs beside its text: the indicator and
/// the space after it.
int checkBoxChrome(const QFont &font)
{
    // The text's own width is subtracted again, so the probe's letter does not matter and what
    // stays is the indicator, its gap and the margins in this font.
    QCheckBox probe(QStringLiteral("x"));
    probe.setFont(font);
    return probe.sizeHint().width() - probe.fontMetrics().horizontalAdvance(probe.text());
}

} // namespace

namespace vktlui {

// The order of the casts matters: QTimeEdit is itself a QDateTimeEdit, so it has to be tested
// first or the second branch would overwrite its day. A widget of some other type is left as it
// is.
void showDateInPicker(QWidget *picker, const QDateTime &date)
{
    // QDateTimeEdit emits dateTimeChanged for changes made in code too. Without the blocker,
    // showing a date would run datePickerAction() as if the user had picked it.
    const QSignalBlocker quiet(picker);
    const QDateTime local = date.toLocalTime();
    // The time field keeps its own fixed day; it shows the time of day only.
    if (auto *time = qobject_cast<QTimeEdit *>(picker))
        time->setTime(local.time());
    else if (auto *edit = qobject_cast<QDateTimeEdit *>(picker))
        edit->setDateTime(local);
    else if (auto *calendar = qobject_cast<QCalendarWidget *>(picker))
        calendar->setSelectedDate(local.date());
    else if (auto *clock = qobject_cast<AnalogClockView *>(picker))
        clock->setDateTime(local);
}

// Gives the factor by which nominal row heights are multiplied so that real controls fit. It is
// the largest of 1, the tallest probe's height over kRow, and the font's height over kLabelHeight.
// A combo box needing one and a half times kRow thus gives 1.5, while a small font still gives 1,
// so rows never fall below their nominal height.
double rowScale(const QWidget *view)
{
    // Measured once per font and style: the controls of a pane share both, so the
    // last pair answers most asks without writing out the font's key.
    static QHash<QString, double> cache;
    // Kept past the application's end on purpose: a font must not be let go after
    // the font database it refers to.
    struct Last
    {
        QFont font;
        QString style;
        // Empty until the first measurement, so a default-constructed font and an empty style name
        // cannot pass for a stored answer.
        std::optional<double> scale;
    };
    static auto *const last = new Last;
    const QString styleName = view->style()->name();
    if (last->scale && view->font() == last->font && styleName == last->style)
        return *last->scale;
    // The style belongs in the key because size hints depend on it as well as on the font.
    const QString key = view->font().key() + QLatin1Char('|') + styleName;
    if (const auto it = cache.constFind(key); it != cache.constEnd()) {
        *last = Last{view->font(), styleName, *it};
        return *it;
    }
    int need = 0;
    {
        // The probes live only in this block and are never shown; they exist to be asked for their
        // size hints.
        QComboBox combo;
        combo.setFont(view->font());
        combo.addItem(QStringLiteral("Xg"));
        QLineEdit edit;
        edit.setFont(view->font());
        QRadioButton radio(QStringLiteral("Xg"));
        radio.setFont(view->font());
        QCheckBox check(QStringLiteral("Xg"));
        check.setFont(view->font());
        need = std::max({combo.sizeHint().height(), edit.sizeHint().height(), radio.sizeHint().height(),
                         check.sizeHint().height()});
    }
    const QFontMetrics fm(view->font());
    const double scale = std::max({1.0, need / kRow, fm.height() / kLabelHeight});
    cache.insert(key, scale);
    *last = Last{view->font(), styleName, scale};
    return scale;
}

// Plain text is forced because QLabel otherwise guesses the format, and a description text with
// markup-like characters would be rendered instead of shown as written. The parent owns the label.
QLabel *makeLabel(QWidget *parent, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// Fills at most two "%@" marks, the first with min and the second with max. For "%@ - %@" with "1"
// and "10", the first step gives "1 - %@" and the second "1 - 10". A text with one mark gets min
// only, and a text with none comes back unchanged.
QString fillRange(QString text, const QString &min, const QString &max)
{
    static const QString kPlaceholder = QStringLiteral("%@");
    const qsizetype first = text.indexOf(kPlaceholder);
    if (first < 0)
        return text;
    text.replace(first, kPlaceholder.size(), min);
    // The search resumes behind the inserted text, so a "%@" inside min is not mistaken for the
    // second mark.
    const qsizetype second = text.indexOf(kPlaceholder, first + min.size());
    if (second >= 0)
        text.replace(second, kPlaceholder.size(), max);
    return text;
}

// Counts the characters after the first dot, trailing zeros included: "0.25" gives 4 - 1 - 1 = 2,
// "1.50" also gives 2, and "10" or a null text gives 0. The number field derives its step from
// this.
int fractionDigits(const QString &text)
{
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    return dot < 0 ? 0 : int(text.size() - dot - 1);
}

// Places a label that may need several lines and returns the extra height beyond one label line,
// in nominal units, 0 if one line is enough. The caller has to add that to whatever comes below,
// through row.drop() or its own offset. Here x and width are pixels, while below is nominal.
double placeWrappedLabel(const RowPlacer &row, QLabel *label, double x, double below, double width)
{
    QString text = label->text();
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    label->setText(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const int pixels = std::max(0, int(std::lround(width)));
    // heightForWidth() answers in pixels and RowPlacer scales heights up again, so the scale is
    // divided out here. Word wrap and the final text must be set before this is asked.
    const double need = label->heightForWidth(pixels) / row.scale();
    const double extra = std::max(0.0, need - kLabelHeight);
    // The bottom edge and the height grow by the same amount, so the top edge stays at below -
    // kLabelHeight and the label grows downwards only.
    row.place(label, x, below + extra, width, kLabelHeight + extra);
    return extra;
}

// Breaks text greedily between words. If "aa bb" fits the width but "aa bb cc" does not, the
// result is "aa bb" and "cc". A paragraph that fits is kept exactly, empty ones included; in one
// that is rewrapped, runs of spaces shrink to one. The result holds at least one line.
QStringList wrapLines(const QString &text, const QFontMetrics &metrics, int width)
{
    QStringList lines;
    QString normalized = text;
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString &paragraph : normalized.split(QLatin1Char('\n'))) {
        if (metrics.horizontalAdvance(paragraph) <= width) {
            lines << paragraph;
            continue;
        }
        QString line;
        for (const QString &word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            // The first word of a line is taken whatever its width. Otherwise a word wider than
            // the line would push out an empty line first; instead it gets a line of its own,
            // which elidedText() shortens.
            if (line.isEmpty() || metrics.horizontalAdvance(longer) <= width) {
                line = longer;
                continue;
            }
            lines << metrics.elidedText(line, Qt::ElideRight, width);
            line = word;
        }
        lines << metrics.elidedText(line, Qt::ElideRight, width);
    }
    return lines;
}

// An empty result means that the text gave no usable int; createControls then falls back to
// kSliderDefaultValue.
std::optional<int> sliderValueOf(const QString &text)
{
    return decimaltext::checkedInt(decimaltext::toInteger(text), QStringLiteral("slider value \"%1\"").arg(text));
}

// Converts a place in the control to pixels. The vertical values are nominal and scaled: below is
// the distance from the current top line down to the widget's bottom edge, not to its top. The
// horizontal values are already pixels and only rounded. With m_top 0 and scale 1.5, below 48 and
// h 24 give top 36 and height 36. A negative width becomes 0.
QRect RowPlacer::rect(double x, double below, double w, double h) const
{
    const int top = int(std::lround(m_top + m_scale * (below - h)));
    const int height = int(std::lround(m_scale * h));
    return QRect(int(std::lround(x)), top, std::max(0, int(std::lround(w))), height);
}

void RowPlacer::place(QWidget *widget, double x, double below, double w, double h) const
{
    widget->setGeometry(rect(x, below, w, h));
}

} // namespace vktlui

void ComOrvanelKV2R4_PluginVKTLUI::updateControl()
{
    createControls(QString());
}

void ComOrvanelKV2R4_PluginVKTLUI::updateControl(const QString &paneName)
{
    createControls(paneName);
}

// Builds the whole control once: flags and texts first, then group icon and title, the head and
// title labels, the widgets of the description's kind, the nested controls, and at last the view's
// own height. Positions are computed from the width and font the view has at this moment, so both
// must be set before the call.
void ComOrvanelKV2R4_PluginVKTLUI::createControls(const QString &paneName)
{
    // A second run would lay a second set of widgets and connections over the first, so later
    // updateControl() calls return here.
    if (m_built)
        return;
    m_built = true;
    const ControlDescription &d = m_desc;
    const int W = width();
    RowPlacer row(rowScale(this), W);
    // The same factor as the placer's, for the slider and date branches, which set some geometries
    // in pixels directly.
    const double s = row.scale();

    m_isEnableIcon = m_isEnableSpread = false;
    m_keyword = d.mainKeyword();
    const QString titleKey = d.titleKey(paneName);
    const QString title = titleKey.isNull() ? QString() : localized(titleKey);
    const QString messageName = d.text(QStringLiteral("text_for_message"));
    // The name used for messages falls back to the visible title when the description gives no
    // text of its own.
    m_keywordText = messageName.isNull() ? title : localized(messageName);
    m_lineCount = getLineCount(title);
    const ControlKind kind = d.kind();
    // A check box shows its title beside the box; where a line is too long for
    // the width it breaks between words, and the box grows a row per line.
    QString checkBoxTitle;
    if (kind == ControlKind::CheckBox) {
        // The room for text is the width less the icon column, the indent and the box's own
        // chrome. Each break ends up as a newline in the title, so a title wrapped into three
        // lines has two newlines and makes m_lineCount at least 3.
        checkBoxTitle =
            wrapLines(title, QFontMetrics(font()), W - kIconSize - d.indent() - checkBoxChrome(font())).join(u'\n');
        m_lineCount = std::max(m_lineCount, int(checkBoxTitle.count(u'\n')) + 1);
    }
    if (d.has(QStringLiteral("isEnabledIcon")))
        m_isEnableIcon = d.flag(QStringLiteral("isEnabledIcon"));
    if (d.has(QStringLiteral("isEnableSpread")))
        m_isEnableSpread = d.flag(QStringLiteral("isEnableSpread"));
    // Unlike the two flags above, m_isEnableButton is not reset at the start of the build, so
    // without this key it keeps the value it already had.
    if (d.has(QStringLiteral("isEnabledButton")))
        m_isEnableButton = d.flag(QStringLiteral("isEnabledButton"));
    const QString V = d.initialValue();
    // With icons enabled, these kinds put an icon of their own in the left column, so the group
    // icon is left out there.
    const bool ownIcons = m_isEnableIcon
                          && (kind == ControlKind::CheckBox || kind == ControlKind::RadioButton
                              || kind == ControlKind::HRadioButton);

    // Group icon at the left edge.
    if (d.flag(QStringLiteral("isGroupMain")) && !ownIcons) {
        const QString name = d.hasText(QStringLiteral("groupIcon"))
                                 ? d.text(QStringLiteral("groupIcon"))
                                 : QString::fromLatin1(controldesc::kDefaultGroupIcon);
        const QPixmap image(iconPath(name));
        // An icon that cannot be loaded gets no label, but the column stays reserved: the places
        // computed below include kIconSize either way.
        if (!image.isNull()) {
            m_groupIcon = makeLabel(this, QString());
            m_groupIcon->setPixmap(image.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            // Beside a check box the icon's bottom edge sinks 12 units per title line: 24 for one
            // line, 48 for three.
            const double below = kind == ControlKind::CheckBox ? 12.0 * (m_lineCount + 1) : kRow;
            row.place(m_groupIcon, 0, below, kIconSize, kIconSize);
        }
    }
    // Group title row.
    if (d.has(QStringLiteral("groupTitle"))) {
        m_groupTitleText = makeLabel(this, localized(d.text(QStringLiteral("groupTitle"))));
        // Drops the top line by the title row plus its extra lines. Everything placed from here on
        // starts below it, while the group icon, placed before, stays level with the title.
        row.drop(kRow + placeWrappedLabel(row, m_groupTitleText, kIconSize, kRow, W - kIconSize));
    }

    const int I = d.indent();
    const QString head = localized(d.text(QStringLiteral("head_text")));
    const QString headTitle = d.text(QStringLiteral("head_title_text"));
    // The head column is as wide as the description asks, or as its texts need.
    int HW = d.headWidth(head);
    if (HW != 0) {
        // The head column grows with its texts, but never so far that it leaves
        // the field no room; a longer head text is elided.
        const QFontMetrics fm(font());
        const int need = std::max(fm.horizontalAdvance(head), fm.horizontalAdvance(headTitle)) + kPickerGap;
        HW = std::max(HW, std::min(need, W / kMaxHeadShare));
    }
    // Reads HW by reference, so it may be called only once the column width is final. A shortened
    // text keeps its full wording as the tooltip.
    const auto headLabel = [&](const QString &text) {
        QLabel *label = makeLabel(this, QFontMetrics(font()).elidedText(text, Qt::ElideRight, HW));
        if (label->text() != text)
            label->setToolTip(text);
        return label;
    };
    // Left edge, in pixels, of the title and the control itself: icon column, then indent, then
    // head column.
    const double X = HW + I + kIconSize;

    // A check box carries its title itself, and the number field places these labels on its own
    // because its icon shifts them. An Unknown kind is not excluded, so it still gets its title
    // and head.
    if (kind != ControlKind::None && kind != ControlKind::CheckBox && kind != ControlKind::TextFieldNumber) {
        if (!title.isEmpty()) {
            if (!headTitle.isEmpty() && HW != 0) {
                m_headTitleText = headLabel(headTitle);
                row.place(m_headTitleText, I + kIconSize, kRow, HW, kLabelHeight);
            }
            m_titleText = makeLabel(this, title);
            // A long title, or one with "\r" in it, takes the rows it needs and
            // moves the rest of the control down.
            row.drop(placeWrappedLabel(row, m_titleText, X, kRow, W - X));
        }
        if (HW != 0) {
            m_headText = headLabel(head);
            row.place(m_headText, I + kIconSize, title.isEmpty() ? kRow : 2 * kRow, HW, kLabelHeight);
        }
    }

    switch (kind) {
    case ControlKind::TextFieldText:
    case ControlKind::SecureTextFieldText: {
        QPushButton *sideButton = nullptr;
        int buttonWidth = kSideButtonWidth;
        if (m_isEnableButton) {
            const QString buttonTitle = localized(d.text(QStringLiteral("button_text")));
            sideButton = new QPushButton(buttonTitle, this);
            // The button grows with its title up to what leaves the field half the
            // row (and never less than its minimum); a longer title is elided.
            const int room = W - int(X) - kFieldRightMargin - (kSideButtonReserve - kSideButtonWidth);
            const int widest = std::max(kSideButtonWidth, room - std::max(kMinFieldWidth, room / 2));
            buttonWidth = std::min(std::max(kSideButtonWidth, sideButton->sizeHint().width()), widest);
            if (sideButton->sizeHint().width() > buttonWidth) {
                // The chrome has to be measured while the button still shows the full title,
                // before setText() changes the size hint.
                const int chrome = sideButton->sizeHint().width()
                                   - sideButton->fontMetrics().horizontalAdvance(buttonTitle);
                sideButton->setText(
                    sideButton->fontMetrics().elidedText(buttonTitle, Qt::ElideRight, buttonWidth - chrome));
                sideButton->setToolTip(buttonTitle);
            }
        }
        // The width the field gives up at its right: the button as finally sized plus the gap
        // beside it, or nothing without a button.
        const int B = m_isEnableButton ? buttonWidth + kSideButtonReserve - kSideButtonWidth : 0;
        // A null QString compares equal to an empty one, so a missing title and an empty one both
        // put the field in the first row.
        const double below = title == QLatin1String("") ? kRow : 2 * kRow;
        m_text = newOptionTextField(d.text(QString::fromLatin1(kTextFieldClassKey)),
                                    kind == ControlKind::SecureTextFieldText, this);
        // The field's name in its own messages ("Enter the %@.").
        if (!title.isEmpty())
            m_text->setProperty(kRepresentedObjectProperty, QVariantMap{{QStringLiteral("title"), title}});
        m_text->setKeyword(m_keyword);
        row.place(m_text, X, below, W - X - kFieldRightMargin - B, kRow);
        connect(m_text, &VKTLTextField::editingEnded, this, [this] { textAction(); });
        // A missing initial value is turned into an empty, non-null string before it reaches the
        // field.
        setFieldText(V.isNull() ? QString(QLatin1String("")) : V);
        m_text->setDigit(unsigned(d.maxDigit()));
        if (const auto bytes = d.maxByte())
            MaxBytesFormatter::setMaxBytesFormatter(m_text, quint32(*bytes));
        m_text->setUnit(d.textUnit());
        m_text->setNum(false);
        if (m_isEnableButton) {
            m_button = sideButton;
            row.place(m_button, W - buttonWidth - kFieldRightMargin, below, buttonWidth, kRow);
            connect(m_button, &QPushButton::clicked, this, [this] { buttonAction(); });
        }
        // Hides the field alone; title, head and button stay. finishLayout() measures geometry,
        // not visibility, so the field's space is kept.
        if (d.flag(QStringLiteral("isTargetOnlyHidden")))
            m_text->hide();
        break;
    }
    case ControlKind::TextFieldNumber: {
        const QString minText = d.text(QStringLiteral("min"));
        const QString maxText = d.text(QStringLiteral("max"));
        int F = kDefaultNumberFieldWidth;
        if (!minText.isNull() && !maxText.isNull()) {
            const int n = int(std::max(minText.size(), maxText.size()));
            const QFontMetrics fm(font());
            // Wide enough for one digit more than the longer bound. With "0" and "100", n is 3, so
            // the field must hold "8888" plus padding, or three times kDigitWidth plus padding if
            // that is more.
            F = std::max(kDigitWidth * n + kFieldPadding,
                         fm.horizontalAdvance(QString(n + 1, QLatin1Char('8'))) + kFieldPadding);
        }
        // Follows the flag, not the image: the columns shift by the icon's width even if the
        // picture cannot be loaded.
        const int E = m_isEnableIcon ? kNumberIconSize : 0;
        if (m_isEnableIcon) {
            const QPixmap image(iconPath(m_keyword));
            if (!image.isNull()) {
                m_iconNumber = makeLabel(this, QString());
                m_iconNumber->setPixmap(
                    image.scaled(kNumberIconSize, kNumberIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
                row.place(m_iconNumber, kIconSize, 2 * kRow, kNumberIconSize, kNumberIconSize);
            }
        }
        // How far the title pushes the field row down: nothing without a title, else one row plus
        // the title's extra lines. This branch adds R to each place below instead of dropping the
        // top line.
        double R = 0;
        if (title != QLatin1String("")) {
            if (!headTitle.isEmpty() && HW != 0) {
                m_headTitleText = headLabel(headTitle);
                row.place(m_headTitleText, E + I + kIconSize, kRow, HW, kLabelHeight);
            }
            const double tx = HW + I + E + kIconSize;
            m_titleText = makeLabel(this, title);
            R = kRow + placeWrappedLabel(row, m_titleText, tx, kRow, W - tx);
        }
        if (HW != 0) {
            m_headText = headLabel(head);
            row.place(m_headText, E + I + kIconSize, kRow + R, HW, kLabelHeight);
        }
        const double fx = HW + I + E + kIconSize;
        // In a narrow column (a row shared with other controls) the field gives up
        // width down to its minimum, so that the stepper stays inside.
        constexpr double stepperWidth = kRow * 0.75;
        // The minimum is applied last and so wins over both the width asked for and the room left.
        F = std::max(kMinFieldWidth, std::min(F, int(W - fx - stepperWidth - kPickerGap)));
        m_text = new VKTLTextField(this);
        m_text->setKeyword(m_keyword);
        row.place(m_text, fx, kRow + R, F, kRow);
        m_text->setText(QStringLiteral("1"));
        m_text->setNum(true);
        m_stepper = new OptionStepper(this);
        row.place(m_stepper, fx + F, kRow + R, stepperWidth, kRow);
        const QString desc = d.text(QStringLiteral("desc_text"));
        m_descText = makeLabel(this, minText.isEmpty() || maxText.isEmpty() ? desc : fillRange(desc, minText, maxText));
        m_descText->setFont([this] {
            QFont f = font();
            f.setPointSizeF(f.pointSizeF() * 0.85);
            return f;
        }());
        // The description goes beside the stepper when it fits there, else on a
        // row of its own under the field.
        const double descX = fx + F + kRow;
        // The smaller font is already set at this point, so the size hint is that of the text as
        // shown. The extra height of a wrapped description needs no handling here, because
        // finishLayout() reads it from the label's geometry.
        if (m_descText->sizeHint().width() <= W - descX)
            row.place(m_descText, descX, kRow + R, W - descX, kRow);
        else
            placeWrappedLabel(row, m_descText, fx, 2 * kRow + R, W - fx);
        connect(m_text, &VKTLTextField::editingEnded, this, [this] { textAction(); });
        // textEdited reports the user's typing only, so texts set in code do not come through
        // controlTextDidChange().
        connect(m_text, &QLineEdit::textEdited, this, [this] { controlTextDidChange(); });
        connect(m_stepper, &OptionStepper::stepped, this, [this] { stepperAction(); });

        // The bound with more decimals decides. "0" and "2.5" give 1 digit and a step of 0.1;
        // three or more digits all give 0.001. Whole-number bounds keep the step of 1 and leave
        // the field's unit untouched.
        const int digits = std::max(fractionDigits(minText), fractionDigits(maxText));
        double stepSize = 1;
        if (digits > 2) {
            m_text->setUnit(VKTLTextField::UnitThreeDecimals);
            stepSize = 0.001;
        } else if (digits == 2) {
            m_text->setUnit(VKTLTextField::UnitTwoDecimalsB);
            stepSize = 0.01;
        } else if (digits == 1) {
            m_text->setUnit(VKTLTextField::UnitOneDecimal);
            stepSize = 0.1;
        }
        const double minimum = decimaltext::toDouble(minText);
        const double maximum = decimaltext::toDouble(maxText);
        m_text->setMax(maximum);
        m_text->setMin(minimum);
        m_stepper->setRange(minimum, maximum);
        setFieldText(V.isNull() ? QString(QLatin1String("")) : V);
        m_stepper->setIncrement(stepSize);
        // Comes last so that the range, the field's text and the increment are all in place when
        // the stepper takes over the field's value.
        syncStepperFromField();
        break;
    }
    case ControlKind::Slider: {
        // Rows from the top: title, slider (with its end icons), stop labels, end
        // labels. Each starts where the one above ends, at the heights the widgets
        // need, so a label never covers the slider or another label.
        m_slider = new QSlider(Qt::Horizontal, this);
        m_slider->setTickPosition(QSlider::TicksBelow);
        // The slider is placed in absolute pixels from the current top line, which the code above
        // has already lowered by a title's extra lines.
        const int sliderTop = int(std::lround(row.top() + s * (title.isEmpty() ? kSliderDrop - kSliderHeight : kRow)));
        const int sliderHeight = std::max(int(std::lround(s * kSliderHeight)), m_slider->sizeHint().height());
        m_slider->setGeometry(kSliderLeft, sliderTop, W - kSliderInset, sliderHeight);
        // Centres the icons on the slider: if it is 10 pixels taller than an icon, they sit 5
        // pixels below its top.
        const int iconTop = sliderTop + (sliderHeight - kIconSize) / 2;
        if (m_isEnableIcon) {
            const QString single = iconPath(d.text(QStringLiteral("icon")));
            QPixmap left, right;
            // A single icon goes to the left end and no right label is made, so m_iconSliderMax is
            // set only when the description gives a pair.
            if (!single.isEmpty()) {
                left = getIconImage(single);
            } else {
                left = getIconImage(iconPath(d.text(QStringLiteral("min_icon"))));
                right = getIconImage(iconPath(d.text(QStringLiteral("max_icon"))));
                m_iconSliderMax = makeLabel(this, QString());
                m_iconSliderMax->setPixmap(right);
                m_iconSliderMax->setAlignment(Qt::AlignCenter);
                m_iconSliderMax->setGeometry(W - 44, iconTop, kIconSize, kIconSize);
            }
            m_iconSliderMin = makeLabel(this, QString());
            m_iconSliderMin->setPixmap(left);
            m_iconSliderMin->setAlignment(Qt::AlignCenter);
            m_iconSliderMin->setGeometry(kIconSize, iconTop, kIconSize, kIconSize);
        }
        const int labelHeight = int(std::lround(s * kLabelHeight));
        // QRect::bottom() is the last row inside the rectangle, hence the 1 to reach the first
        // free one. The same correction appears wherever this code stacks by geometry.
        int nextTop = m_slider->geometry().bottom() + 1;
        const int count = d.choiceCount();
        // With choices, the slider's value is an index. m_optionsKey and m_optionsText are filled
        // in the same order, so position i belongs to entry i of both.
        if (count > 0) {
            m_slider->setRange(0, count - 1);
            m_slider->setTickInterval(1);
            m_slider->setPageStep(1);
            // One stop gives no spacing to divide: its label sits at the start.
            const int S = count > 1 ? (m_slider->width() - kStopLabelThumbInset) / (count - 1) : 0;
            const QFontMetrics fm(font());
            QStringList texts;
            int widest = kStopLabelWidth;
            for (int i = 0; i < count; ++i) {
                QString text = d.choiceText(i);
                m_optionsKey << d.choiceValue(i);
                m_optionsText << text;
                // Only the label gets the leading space; the text stored in m_optionsText just
                // before stays as it was.
                if (text.size() == 1)
                    text.prepend(QLatin1Char(' '));
                texts << text;
                widest = std::max(widest, fm.horizontalAdvance(text) + kPickerGap);
            }
            // Stops closer than their labels are wide get a label only every
            // `every` stops (the first always), so that the labels never run together.
            const int every = S > 0 ? std::max(1, (widest + S - 1) / S) : 1;
            for (int i = 0; i < count; i += every) {
                QLabel *stop = makeLabel(this, texts.at(i));
                const int x = kSliderLeft + i * S;
                stop->setGeometry(
                    x, nextTop,
                    std::min(std::max(kStopLabelWidth, fm.horizontalAdvance(texts.at(i)) + kPickerGap), W - x),
                    labelHeight);
                m_sliderStopTexts << stop;
            }
            nextTop += labelHeight;
        } else {
            const int minimum = d.integer(QStringLiteral("min"), controldesc::kSliderDefaultMin);
            // A maximum below the minimum is raised to it: 50 and 10 give a slider fixed at 50.
            const int maximum = std::max(minimum, d.integer(QStringLiteral("max"), controldesc::kSliderDefaultMax));
            m_slider->setRange(minimum, maximum);
            // The span of two ints needs the wider type; a tenth of it fits an int.
            const int tick = int(std::max<long long>(1, (static_cast<long long>(maximum) - minimum) / kSliderTicks));
            m_slider->setTickInterval(tick);
            m_slider->setPageStep(tick);
            const QSignalBlocker quiet(m_slider);
            m_slider->setValue(V.isNull() ? controldesc::kSliderDefaultValue
                                          : sliderValueOf(V).value_or(controldesc::kSliderDefaultValue));
        }
        // A drag acts once, when the knob is let go; keys and clicks on the track at
        // once. Values set from outside change the slider with its signals blocked.
        connect(m_slider, &QSlider::valueChanged, this, [this] {
            if (!m_slider->isSliderDown())
                sliderAction();
        });
        connect(m_slider, &QSlider::sliderReleased, this, [this] { sliderAction(); });
        // The slider's own parts are placed through nextTop, so this drop matters only for the top
        // line later handed to placeChildren().
        row.drop(kRow);
        const QFontMetrics endMetrics(QFont(kSliderEndFontFamily, kSliderEndFontSize, QFont::Bold));
        QFont mini = font();
        mini.setPointSizeF(mini.pointSizeF() * 0.75);
        const QString startText = localized(d.text(QStringLiteral("min_icon_text")));
        const QString endText = localized(d.text(QStringLiteral("max_icon_text")));
        // An end without a text gets no label: there is nothing to show or to place.
        if (!startText.isEmpty()) {
            m_sliderStartText = makeLabel(this, startText);
            m_sliderStartText->setFont(mini);
            m_sliderStartText->setGeometry(I + 12, nextTop, endMetrics.horizontalAdvance(startText), labelHeight);
        }
        if (!endText.isEmpty()) {
            const int endWidth = endMetrics.horizontalAdvance(endText);
            m_sliderEndText = makeLabel(this, endText);
            m_sliderEndText->setFont(mini);
            m_sliderEndText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_sliderEndText->setGeometry(W - endWidth, nextTop, endWidth, labelHeight);
        }
        break;
    }
    case ControlKind::RadioButton:
    case ControlKind::HRadioButton: {
        if (m_isEnableIcon) {
            // The picture's name joins the keyword and the "default" text with an underscore.
            // Reusing m_groupIcon loses nothing, because ownIcons kept the group icon from being
            // made in this very case.
            const QPixmap image(iconPath(m_keyword + QLatin1Char('_') + d.text(QStringLiteral("default"))));
            if (!image.isNull()) {
                m_groupIcon = makeLabel(this, QString());
                m_groupIcon->setPixmap(
                    image.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
                row.place(m_groupIcon, 0, kRow, kIconSize, kIconSize);
            }
        }
        // Both radio kinds are laid out alike, one choice per row from top to bottom.
        const int n = d.choiceCount();
        const double height = kRow * std::max(0, n);
        const double below = (!title.isNull() && !title.isEmpty()) ? kRow + height : height;
        m_matrixView = new QWidget(this);
        row.place(m_matrixView, kIconSize, below, W - kIconSize, height);
        // The group is no widget: m_matrixView holds the buttons on screen, while the group makes
        // them exclusive and gives them ids.
        m_matrix = new QButtonGroup(this);
        m_matrix->setExclusive(true);
        // Rounded down, so a few pixels may stay free at the bottom: 100 pixels for three choices
        // give rows of 33, the last ending at 99.
        const int cellHeight = n > 0 ? m_matrixView->height() / n : 0;
        const QFontMetrics fm(font());
        const int cellTextWidth = W - kIconSize - checkBoxChrome(font());
        for (int i = 0; i < n; ++i) {
            // A choice text longer than the row is elided; the whole text is its tip.
            const QString text = localized(d.choiceText(i));
            auto *cell = new QRadioButton(fm.elidedText(text, Qt::ElideRight, cellTextWidth), m_matrixView);
            if (cell->text() != text)
                cell->setToolTip(text);
            cell->setGeometry(0, i * cellHeight, W - kIconSize, cellHeight);
            // The id is the choice's index in the description, and must stay so for an id to lead
            // back to its choice.
            m_matrix->addButton(cell, i);
        }
        connect(m_matrix, &QButtonGroup::idClicked, this, [this] { radioButtonAction(); });
        break;
    }
    case ControlKind::CheckBox: {
        if (m_isEnableIcon) {
            m_iconTrue = makeLabel(this, QString());
            m_iconTrue->setPixmap(QPixmap(iconPath(m_keyword + QStringLiteral("_True"))));
            m_iconFalse = makeLabel(this, QString());
            m_iconFalse->setPixmap(QPixmap(iconPath(m_keyword + QStringLiteral("_False"))));
            // Both pictures share one place, so only one of them is meant to be seen at a time. An
            // initial value that equals neither of the first two choices leaves setIconImage()
            // uncalled.
            for (QLabel *icon : {m_iconTrue, m_iconFalse})
                row.place(icon, 0, 12.0 * (m_lineCount + 1), kIconSize, kIconSize);
            if (V == d.choiceValue(0))
                setIconImage(true);
            else if (V == d.choiceValue(1))
                setIconImage(false);
        }
        m_checkbox = new QCheckBox(checkBoxTitle, this);
        row.place(m_checkbox, I + kIconSize, kRow * m_lineCount, W - kIconSize - I, kRow * m_lineCount);
        // Only the exact text "True" checks the box; other values, a missing one included, leave
        // it unchecked.
        setCheckBoxState(V == QLatin1String("True"));
        // clicked comes from the user's click and not from setChecked(), so a state set in code
        // does not run the action.
        connect(m_checkbox, &QCheckBox::clicked, this, [this] { checkboxAction(); });
        break;
    }
    case ControlKind::PopupButton: {
        // The key and text lists are filled here only for exactly two choices.
        if (d.choiceCount() == 2) {
            m_optionsKey = {d.choiceValue(0), d.choiceValue(1)};
            m_optionsText = {d.choiceText(0), d.choiceText(1)};
        }
        const double below = title == QLatin1String("") ? kRow : 2 * kRow;
        m_popup = new QComboBox(this);
        if (d.flag(QStringLiteral("isEditable")))
            makePopupEditable();
        row.place(m_popup, X, below, W - X, kRow);
        rebuildPopupItems(m_isEnableIcon);
        // activated reports a choice by the user, even of the entry already shown, and is not sent
        // when code changes the current index.
        connect(m_popup, &QComboBox::activated, this, [this] { popupButtonAction(); });
        break;
    }
    case ControlKind::DatePicker: {
        const double E = title == QLatin1String("") ? 0 : kRow;
        const double px = HW + I;
        auto *dateField = new QDateEdit(this);
        dateField->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        auto *timeField = new QTimeEdit(this);
        timeField->setDisplayFormat(QStringLiteral("HH:mm"));
        auto *calendar = new QCalendarWidget(this);
        calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        auto *clock = new AnalogClockView(this);
        // The pickers keep the description's places but never cover each other
        // when the font makes them wider than their nominal sizes.
        const int dateWidth = std::max(kDateFieldWidth, dateField->sizeHint().width());
        row.place(dateField, px + 46, kRow + E, dateWidth, kRow);
        // The nominal place, or further right if the date field reaches past it. With px 0, a
        // right edge at 210 and a gap of 8, the time field starts at 218 instead of 196.
        const double timeX = std::max(px + 196, double(dateField->geometry().right() + kPickerGap));
        row.place(timeField, timeX, kRow + E, std::max(kTimeFieldWidth, timeField->sizeHint().width()), kRow);
        // The calendar takes what it needs within the width; the clock goes beside
        // it when it fits there, else below it.
        const int calendarLeft = int(px + kIconSize);
        QSize calendarSize = calendar->sizeHint().expandedTo(QSize(kCalendarSize, kCalendarSize));
        // Too wide for the column: one-letter day names let the calendar get narrower, though
        // never under kCalendarSize.
        if (calendarSize.width() > W - calendarLeft) {
            calendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
            calendarSize.setWidth(std::max(kCalendarSize, W - calendarLeft));
        }
        const int calendarTop = int(std::lround(row.top() + s * (kRow + E)));
        calendar->setGeometry(calendarLeft, calendarTop, calendarSize.width(), calendarSize.height());
        const int clockX = std::max(int(px + 179), calendar->geometry().right() + 1 + kPickerGap);
        if (clockX + kClockSize <= W)
            clock->setGeometry(clockX, calendarTop, kClockSize, kClockSize);
        else
            clock->setGeometry(calendarLeft, calendar->geometry().bottom() + 1 + kPickerGap, kClockSize, kClockSize);
        m_datePickers = {dateField, timeField, calendar, clock};
        const QDateTime minimum = dateOrNull(d, QStringLiteral("min"));
        const QDateTime maximum = dateOrNull(d, QStringLiteral("max"));
        // as_const keeps the range loop from detaching, and so copying, the shared list. The clock
        // matches neither branch for the limits and gets none.
        for (QWidget *picker : std::as_const(m_datePickers)) {
            // The pickers act on the user's changes only, so they listen after the build.
            if (auto *edit = qobject_cast<QDateTimeEdit *>(picker)) {
                if (minimum.isValid())
                    edit->setMinimumDateTime(minimum.toLocalTime());
                if (maximum.isValid())
                    edit->setMaximumDateTime(maximum.toLocalTime());
            } else if (calendar == picker) {
                if (minimum.isValid())
                    calendar->setMinimumDate(minimum.toLocalTime().date());
                if (maximum.isValid())
                    calendar->setMaximumDate(maximum.toLocalTime().date());
            }
            // Without an initial value each picker keeps the date it started with.
            if (!V.isNull())
                showDateInPicker(picker, descriptionDate(V));
            if (d.flag(QStringLiteral("isTargetOnlyHidden")))
                picker->hide();
        }
        // Each lambda passes its own widget, so datePickerAction() knows which picker was changed.
        // The casts give the list one common element type.
        for (QDateTimeEdit *edit : {static_cast<QDateTimeEdit *>(dateField), static_cast<QDateTimeEdit *>(timeField)})
            connect(edit, &QDateTimeEdit::dateTimeChanged, this, [this, edit] { datePickerAction(edit); });
        connect(calendar, &QCalendarWidget::clicked, this, [this, calendar] { datePickerAction(calendar); });
        break;
    }
    case ControlKind::None:
    case ControlKind::Unknown: break;
    }

    if (d.flag(QStringLiteral("isHidden"))) {
        const QList<QWidget *> hidden = {
            m_groupIcon, m_groupTitleText, m_checkbox,        m_popup,         m_matrixView,    m_text,
            m_stepper,   m_slider,         m_sliderStartText, m_sliderEndText, m_iconSliderMin, m_iconSliderMax,
            m_button,    m_titleText,      m_descText,        m_headText,      m_headTitleText};
        // Each kind creates only some of these, so null entries are normal. Hiding m_matrixView
        // hides the radio buttons inside it. Nested controls are made afterwards and are not
        // affected, and the hidden widgets still count towards the view's height.
        for (QWidget *w : hidden) {
            if (w)
                w->hide();
        }
        for (QLabel *stop : std::as_const(m_sliderStopTexts))
            stop->hide();
    }

    // Nested controls have to exist before finishLayout(), which takes the height from the
    // geometry of the direct children.
    if (!d.otherControls().isEmpty())
        placeChildren(paneName, row.top(), s);
    finishLayout();
    setDefault();
}

// Builds one nested view per name in otherControls() and stacks them in rows. An item flagged
// "holizontally" shares the row of the one before it, or that of this view's own control if it
// comes first. top is in pixels, and s scales only the provisional height given to each new view.
void ComOrvanelKV2R4_PluginVKTLUI::placeChildren(const QString &paneName, double top, double s)
{
    // Read from the bundle only if nobody supplied them. Nested views receive this map below, so
    // they need not read it again.
    if (m_descriptions.isEmpty())
        m_descriptions = readControlDescriptions(m_bundle);
    const QStringList names = m_desc.otherControls();
    const int W = width();
    // Y runs below the top line; each row advances by its tallest item.
    double Y = 0;
    // k is the number of columns in the current row and c the current column. For A followed by
    // flagged B and C, A sees k = 1 and takes W / 3 through besideAfter; at B, k becomes 3 and c
    // 1; at C, c is 2, and then both are reset for the next row.
    int k = 1, c = 0;
    double rowHeight = 0;
    const auto ownExtentBelow = [&] {
        int bottom = 0;
        for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            bottom = std::max(bottom, w->geometry().bottom() + 1);
        return std::max(0.0, bottom - top);
    };
    // Measured before any nested view exists, so it covers only this control's own widgets.
    rowHeight = ownExtentBelow();
    for (int m = 0; m < names.size(); ++m) {
        // A name that is not in the map gives an empty description, and a view is still made for
        // it.
        const ControlDescription child(m_descriptions.value(names.at(m)).toMap());
        if (k == 1) {
            k = 1;
            for (int j = m; j < names.size(); ++j) {
                if (!ControlDescription(m_descriptions.value(names.at(j)).toMap()).flag(QStringLiteral("holizontally")))
                    break;
                ++k;
            }
        }
        // Column 0 belongs to whatever leads the row, so the first flagged item starts at column
        // 1.
        if (k >= 2)
            ++c;
        // The first item goes below the own control unless it is flagged. If it is, Y stays 0 and
        // rowHeight keeps the own control's height, so the next row clears both.
        if (m == 0 && k == 1) {
            Y += rowHeight;
            rowHeight = 0;
        }
        // Items that share a row share its width, so none reaches under its neighbour.
        int besideAfter = 0;
        for (int j = m + 1; j < names.size(); ++j) {
            if (!ControlDescription(m_descriptions.value(names.at(j)).toMap()).flag(QStringLiteral("holizontally")))
                break;
            ++besideAfter;
        }
        const int columnWidth = k > 1 ? W / k : W / (1 + besideAfter);
        auto *view = new ComOrvanelKV2R4_PluginVKTLUI(this);
        view->setNotificationCenter(m_center);
        view->setControlDescriptions(m_descriptions);
        view->setFont(font());
        // The last column takes the rounding remainder: 100 pixels in three columns give starts 0,
        // 33 and 66, and widths 33, 33 and 34. The height is provisional, as the nested view's
        // finishLayout() resizes it.
        view->setGeometry(c * W / k, int(std::lround(top + Y)), k > 1 && c + 1 == k ? W - c * W / k : columnWidth,
                          int(kChildRowStart * s));
        view->setControlDictionary(child.dictionary(), m_bundle);
        // Runs the same build in the nested view, its own nested controls included. Font, width
        // and dictionary must be set by now, because the build reads them; only afterwards is
        // getControlHeight() meaningful.
        view->updateControl(paneName);
        rowHeight = std::max(rowHeight, double(view->getControlHeight()));
        if (k > 1 && k <= c + 1) {
            k = 1;
            c = 0;
        }
        const bool nextBeside =
            m + 1 < names.size()
            && ControlDescription(m_descriptions.value(names.at(m + 1)).toMap()).flag(QStringLiteral("holizontally"));
        // A row is closed only when another one follows. The last needs no advance, since
        // finishLayout() reads the views' real geometry.
        if (m + 1 < names.size() && !nextBeside) {
            Y += rowHeight;
            rowHeight = 0;
        }
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        view->show();
        m_children << view;
    }
}

// Sets the view's height to the lowest edge of its direct children, hidden ones included, so
// hiding a widget does not close up its space. The disclosure widget is left out of the measure.
void ComOrvanelKV2R4_PluginVKTLUI::finishLayout()
{
    int bottom = 0;
    for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (w == m_disclosure)
            continue;
        bottom = std::max(bottom, w->geometry().bottom() + 1);
    }
    const int blank = m_desc.blankLineCount();
    // Blank lines are added only below real content: two of them at scale 1.5 add three times
    // kRow. An empty control stays at 0 here.
    if (bottom > 0 && blank > 0)
        bottom += int(std::lround(kRow * rowScale(this) * blank));
    m_extent = bottom;
    // The unfolded height is what the build laid out; folding returns to it.
    m_maxHeight = bottom;
    // Keeps at least one pixel of height for a control that laid out nothing, while m_extent and
    // m_maxHeight hold the true 0.
    resize(width(), std::max(bottom, 1));
    setMinimumHeight(0);
}
