// The option control view as a user and the rule engine meet it: each control
// type's set/get/notify/enable/hide round trip, counted enabling, popup items from
// outside, children, folding and the layout's geometry.

#include "OptionControlFixture.h"

#include "Common/PasswordScrambler.h"
#include "Lobpress/options/ui/OptionStepper.h"
#include "Lobpress/options/ui/VKTLTextField.h"
#include "platform/SystemLog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace {

// Spelled exactly as the key in the notification's userInfo. With any other spelling the lookup
// gives an empty value and the comparisons fail.
const QString kParamater = QStringLiteral("Paramater");

// Collects the widgets the user can operate, whatever the control type. An accessor gives null for
// a part the control lacks, so a number field yields its text field and stepper while a popup
// yields its button. Labels are left out, since the callers test enabling and visibility of the
// entry parts.
QList<QWidget *> entryWidgetsOf(const ComOrvanelKV2R4_PluginVKTLUI &c)
{
    QList<QWidget *> widgets;
    if (c.checkbox())
        widgets << c.checkbox();
    if (c.popupButton())
        widgets << c.popupButton();
    if (c.radioButtonMatrix())
        for (QAbstractButton *b : c.radioButtonMatrix()->buttons())
            widgets << b;
    if (c.textField())
        widgets << c.textField();
    if (c.stepper())
        widgets << c.stepper();
    if (c.slider())
        widgets << c.slider();
    if (c.sideButton())
        widgets << c.sideButton();
    widgets << c.getDatePickers();
    return widgets;
}

/// One control type driven through its whole round trip.
struct RoundTrip
{
    const char *name; ///< gallery description
    const char *keyword;
    const char *defaultValue; ///< value after the build (null: none)
    const char *setTo;        ///< a value set from outside
    std::function<void(ComOrvanelKV2R4_PluginVKTLUI &)> userChange;
    // Null where the test only checks that the value differs from setTo, as for the date.
    const char *afterUser; ///< the value after the user's change
    bool carriesValue;     ///< the notification brings the value under "Paramater"
};

class OptionControlRoundTrip : public OptionControlTest
{};

TEST_F(OptionControlRoundTrip, EveryTypeSetsGetsNotifiesEnablesAndHides)
{
    // Each row is a full trip. Copies, for example, starts at "1", is set to "12" from outside,
    // and one step by the user makes it "13". Mouse clicks aim near the left edge, where the
    // indicator sits, because the middle of a wide check box can lie outside its clickable area.
    const std::vector<RoundTrip> cases = {
        {"Collate", "OVCollate", "True", "False",
         [](auto &c) { QTest::mouseClick(c.checkbox(), Qt::LeftButton, {}, QPoint(8, c.checkbox()->height() / 2)); },
         "True", true},
        {"Copies", "OVCopies", "1", "12", [](auto &c) { c.stepper()->step(1); }, "13", false},
        {"JobName", "OVJobName", "Report", "Quarterly",
         [](auto &c) {
             // Selecting the old text first makes the typed word replace it; Return then ends the
             // edit, as a user would.
             c.textField()->setFocus();
             c.textField()->selectAll();
             QTest::keyClicks(c.textField(), QStringLiteral("Minutes"));
             QTest::keyClick(c.textField(), Qt::Key_Return);
         },
         "Minutes", false},
        {"Density", "OVDensity", "3", "5",
         [](auto &c) {
             // Five to four: the key moves the slider by one stop, and the value read back is the
             // one of that stop.
             c.slider()->setFocus();
             QTest::keyClick(c.slider(), Qt::Key_Left);
         },
         "4", false},
        {"Sides", "OVSides", "OneSided", "TwoSided",
         [](auto &c) { QTest::mouseClick(c.radioButtonMatrix()->button(0), Qt::LeftButton, {}, QPoint(6, 8)); },
         "OneSided", false},
        {"Side", "OVSide", "Front", "Back",
         [](auto &c) { QTest::mouseClick(c.radioButtonMatrix()->button(0), Qt::LeftButton, {}, QPoint(6, 8)); },
         "Front", false},
        {"Staple", "OVStaple", "None", "TopEdge",
         [](auto &c) {
             // TopEdge is item 2 and TopLeftCorner item 1, so one press of Up moves the selection
             // between them.
             c.popupButton()->setFocus();
             QTest::keyClick(c.popupButton(), Qt::Key_Up);
         },
         "TopLeftCorner", true},
        {"Release", "OVReleaseTime", "1798761600", "1800000000",
         [](auto &c) {
             auto *date = qobject_cast<QDateTimeEdit *>(c.getDatePickers().first());
             date->setFocus();
             // The current section decides what Up changes; here it is the year.
             date->setCurrentSection(QDateTimeEdit::YearSection);
             QTest::keyClick(date, Qt::Key_Up);
         },
         nullptr, false},
    };
    // The controls of earlier rows stay alive in the fixture, and their notifications share one
    // queue. The rows have different keywords, so a notification can be matched to its row by
    // name.
    for (const RoundTrip &t : cases) {
        SCOPED_TRACE(t.name);
        ComOrvanelKV2R4_PluginVKTLUI &c = build(QLatin1String(t.name));
        EXPECT_EQ(c.mainKeyword(), QLatin1String(t.keyword));
        EXPECT_EQ(c.getStringValue(), QLatin1String(t.defaultValue));
        // The build ends by announcing the default.
        EXPECT_TRUE(postedNames().contains(QLatin1String(t.keyword)));

        // Drops the announcement of the default, so that the empty queue checked below speaks for
        // setStringValue() alone.
        posted.clear();
        c.setStringValue(QLatin1String(t.setTo));
        EXPECT_EQ(c.getStringValue(), QLatin1String(t.setTo));
        EXPECT_TRUE(posted.empty()) << "setting a value runs no notification";

        t.userChange(c);
        if (t.afterUser)
            EXPECT_EQ(c.getStringValue(), QLatin1String(t.afterUser));
        else
            EXPECT_NE(c.getStringValue(), QLatin1String(t.setTo));
        // Searched by name, not taken as the first entry, since a change may post more than one
        // notification.
        const auto mine = std::find_if(posted.begin(), posted.end(),
                                       [&](const auto &n) { return n.name == QLatin1String(t.keyword); });
        // Has to be an ASSERT: the lines below dereference the iterator, which must not be the
        // end.
        ASSERT_NE(mine, posted.end()) << "the user's change is announced";
        // Notifications come in two forms. Check boxes and popups send themselves as the object
        // and bring the new value along; the other types here post just the keyword, so a listener
        // has to ask the control for its value.
        if (t.carriesValue) {
            EXPECT_EQ(mine->object, &c);
            EXPECT_EQ(mine->userInfo.value(kParamater).toString(), c.getStringValue());
        } else {
            EXPECT_EQ(mine->object, nullptr);
            EXPECT_FALSE(mine->userInfo.contains(kParamater));
        }

        // The source name given when disabling must be given again when enabling; the control
        // keeps count by source.
        c.setEnabled(false, QStringLiteral("Duplex"));
        EXPECT_FALSE(c.isEnabled());
        for (QWidget *w : entryWidgetsOf(c))
            EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
        c.setEnabled(true, QStringLiteral("Duplex"));
        EXPECT_TRUE(c.isEnabled());

        c.setHidden(true);
        EXPECT_TRUE(c.isHidden());
        // isVisibleTo() asks about the widget relative to the control, so the answer does not
        // depend on whether the window is really on screen.
        for (QWidget *w : entryWidgetsOf(c))
            EXPECT_FALSE(w->isVisibleTo(&c)) << w->metaObject()->className();
        c.setHidden(false);
        EXPECT_FALSE(c.isHidden());
        EXPECT_TRUE(c.isVisible()) << "hiding the widgets leaves the view itself alone";
    }
}

TEST_F(OptionControlRoundTrip, SecureValueStaysScrambledAndNeverShowsInTheClear)
{
    // Starts before the build, so that lines logged while the control is created are examined as
    // well.
    platform::log::Capture log;
    ComOrvanelKV2R4_PluginVKTLUI &c = build(QStringLiteral("Password"));
    // The control takes and returns the scrambled form; the clear text exists in the field, behind
    // the password echo.
    const QString scrambled = encryptString(secureValueKey(), QStringLiteral("s3cret"));
    c.setStringValue(scrambled);
    EXPECT_EQ(c.textField()->text(), QStringLiteral("s3cret"));
    EXPECT_EQ(c.textField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(c.getStringValue(), scrambled) << "an untouched value travels as it came";

    c.textField()->setFocus();
    c.textField()->selectAll();
    QTest::keyClicks(c.textField(), QStringLiteral("n3w"));
    QTest::keyClick(c.textField(), Qt::Key_Return);
    const QString value = c.getStringValue();
    EXPECT_NE(value, QStringLiteral("n3w"));
    // Compared after decrypting, because what counts is that the new text can be recovered from
    // the value, not how the scrambled form looks.
    EXPECT_EQ(decryptString(secureValueKey(), value), QStringLiteral("n3w"));
    EXPECT_EQ(c.getStringValue(), value) << "reading twice does not scramble again";

    // Text that does not decrypt leaves the field empty instead of being shown as it came.
    c.setStringValue(QStringLiteral("not-scrambled"));
    EXPECT_TRUE(c.textField()->text().isEmpty());
    for (const QString &line : log.lines()) {
        EXPECT_FALSE(line.contains(QLatin1String("s3cret")) || line.contains(QLatin1String("n3w"))
                     || line.contains(QLatin1String("not-scrambled")))
            << line.toStdString();
    }
}

TEST_F(OptionControlRoundTrip, CheckBoxKeepsAValueNeitherChoiceStandsFor)
{
    ComOrvanelKV2R4_PluginVKTLUI &c = build(QStringLiteral("Collate"));
    // "Auto" is neither of the two choices. The box shows it as unchecked, yet the value must
    // survive reading, or merely opening the pane would turn it into "False". The click then goes
    // from unchecked to checked and so stores "True".
    c.setStringValue(QStringLiteral("Auto"));
    EXPECT_FALSE(c.checkbox()->isChecked());
    EXPECT_EQ(c.getStringValue(), QStringLiteral("Auto"));
    QTest::mouseClick(c.checkbox(), Qt::LeftButton, {}, QPoint(8, c.checkbox()->height() / 2));
    EXPECT_EQ(c.getStringValue(), QStringLiteral("True")) << "the user's click replaces it";
}

TEST_F(OptionControlRoundTrip, InvertedCheckBoxStoresTheSecondChoiceWhenChecked)
{
    // With isInvert the tick stands for the second choice: checked means "False", unchecked means
    // "True". The order of the choices therefore matters here.
    ComOrvanelKV2R4_PluginVKTLUI &c = build(
        QString(), dict({
                       {QStringLiteral("mainKeyword"), QStringLiteral("OVNoCover")},
                       {QStringLiteral("control_type"), QStringLiteral("CheckBox")},
                       {QStringLiteral("text"), QStringLiteral("No cover")},
                       {QStringLiteral("isInvert"), true},
                       {QStringLiteral("defchoice"), QStringLiteral("False")},
                       {QStringLiteral("choices"), choices({{"True", "Cover"}, {"False", "No cover"}})},
                   }));
    ASSERT_FALSE(c.checkbox()->isChecked() && c.checkBoxState() == 1);
    // Forces a known start whatever the default left behind, so that a single click ends at
    // checked.
    c.checkbox()->setChecked(false);
    QTest::mouseClick(c.checkbox(), Qt::LeftButton, {}, QPoint(8, c.checkbox()->height() / 2));
    ASSERT_TRUE(c.checkbox()->isChecked());
    EXPECT_EQ(c.getStringValue(), QStringLiteral("False"));
    // The state follows the stored choice and not the tick: it is 0 for "False" although the box
    // is checked.
    EXPECT_EQ(c.checkBoxState(), 0);
}

TEST_F(OptionControlRoundTrip, HRadioButtonSelectsAndReadsItsCells)
{
    ComOrvanelKV2R4_PluginVKTLUI &c = build(QStringLiteral("Side"));
    c.setStringValue(QStringLiteral("Back"));
    EXPECT_TRUE(c.radioButtonMatrix()->button(1)->isChecked());
    EXPECT_EQ(c.getSelectedOptionText(), QString()) << "only RadioButton answers its cell text";
    // Checked from code and not by a click: the value read back has to follow the cell that is
    // checked now.
    c.radioButtonMatrix()->button(0)->setChecked(true);
    EXPECT_EQ(c.getStringValue(), QStringLiteral("Front"));
}

TEST_F(OptionControlRoundTrip, PopupHoldsAnUnsupportedValueUntilAMatchingOneComes)
{
    ComOrvanelKV2R4_PluginVKTLUI &c = build(QStringLiteral("Staple"));
    c.setStringValue(QStringLiteral("TopEdge"));
    // A value outside the choices is kept aside and does not disturb the selection, so the popup
    // still shows the earlier item. The next value that matches a choice clears it again.
    c.setStringValue(QStringLiteral("Booklet"));
    EXPECT_EQ(c.getUnsportValue(), QStringLiteral("Booklet"));
    EXPECT_EQ(c.popupButton()->currentText(), QStringLiteral("Top edge")) << "the selection stays";
    c.setStringValue(QStringLiteral("Saddle"));
    EXPECT_TRUE(c.getUnsportValue().isNull());
    EXPECT_EQ(c.popupButton()->currentText(), QStringLiteral("Saddle"));
    // The items are None 0, TopLeftCorner 1, TopEdge 2, the separator 3 and Saddle 4. Item index
    // and choice index can be used for each other because the separator takes up a place in both.
    EXPECT_EQ(c.popupButton()->currentIndex(), 4) << "the separator keeps item i on choice i";
}

TEST_F(OptionControlRoundTrip, NumberFieldKeepsTheValuesDecimalsOrFormatsThem)
{
    struct Case
    {
        const char *shown;
        const char *set;
        const char *expected;
    };
    // The text already in the field decides the format. With "10.0" showing, "12" becomes "12.0";
    // with "10" or nothing showing, the number stays as it was set.
    const Case cases[] = {
        {"10.0", "12.5", "12.5"},
        {"10.0", "12", "12.0"},
        {"10", "12", "12"},
        {"", "7", "7"},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.set);
        ComOrvanelKV2R4_PluginVKTLUI &c = build(
            QString(), dict({
                           {QStringLiteral("mainKeyword"), QStringLiteral("OVMargin")},
                           {QStringLiteral("control_type"), QStringLiteral("TextField_number")},
                           {QStringLiteral("text"), QStringLiteral("Margin")},
                           {QStringLiteral("min"), QStringLiteral("0.5")},
                           {QStringLiteral("max"), QStringLiteral("10")},
                       }));
        EXPECT_EQ(c.stepper()->increment(), 0.1);
        // Puts the pattern text in place directly, before setStringValue() looks at it for the
        // number of decimals.
        c.textField()->setText(QLatin1String(t.shown));
        c.setStringValue(QLatin1String(t.set));
        EXPECT_EQ(c.textField()->text(), QLatin1String(t.expected));
        // The stepper is held to the maximum of 10 while the text is not: after "12.5" the field
        // still reads 12.5 and the stepper stands at 10.
        EXPECT_DOUBLE_EQ(c.stepper()->value(), std::min(10.0, QString::fromLatin1(t.expected).toDouble()));
    }
}

TEST_F(OptionControlRoundTrip, NumberFieldStepAndUnitFollowTheBoundsDecimals)
{
    struct Case
    {
        const char *min;
        const char *max;
        double step;
        unsigned unit;
    };
    // The bound with more decimals sets the step. "0.5" and "10" have one at most, giving 0.1; "0"
    // and "1.25" have two, giving 0.01. The field's unit follows the same count.
    const Case cases[] = {
        {"0", "999", 1, VKTLTextField::UnitInteger},
        {"0.5", "10", 0.1, VKTLTextField::UnitOneDecimal},
        {"0", "1.25", 0.01, VKTLTextField::UnitTwoDecimalsB},
        {"0", "0.125", 0.001, VKTLTextField::UnitThreeDecimals},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.max);
        ComOrvanelKV2R4_PluginVKTLUI &c = build(
            QString(), dict({
                           {QStringLiteral("mainKeyword"), QStringLiteral("OVValue")},
                           {QStringLiteral("control_type"), QStringLiteral("TextField_number")},
                           {QStringLiteral("text"), QStringLiteral("Value")},
                           {QStringLiteral("min"), QLatin1String(t.min)},
                           {QStringLiteral("max"), QLatin1String(t.max)},
                           {QStringLiteral("desc_text"), QStringLiteral("(%@ to %@)")},
                       }));
        EXPECT_DOUBLE_EQ(c.stepper()->increment(), t.step);
        EXPECT_EQ(c.textField()->unit(), t.unit);
        // The two %@ marks are filled in order with the minimum and the maximum as written in the
        // description, so the second case reads "(0.5 to 10)".
        EXPECT_EQ(c.descriptionLabel()->text(),
                  QStringLiteral("(%1 to %2)").arg(QLatin1String(t.min), QLatin1String(t.max)));
    }
}

TEST_F(OptionControlRoundTrip, OneStopSliderStandsStillAtItsOnlyValue)
{
    // One choice means first and last stop are the same, so the key has nowhere to move the
    // slider. The value is the choice's own text, not a position.
    ComOrvanelKV2R4_PluginVKTLUI &c = build(QString(), dict({
                                                           {QStringLiteral("mainKeyword"), QStringLiteral("OVGloss")},
                                                           {QStringLiteral("control_type"), QStringLiteral("Slider")},
                                                           {QStringLiteral("text"), QStringLiteral("Gloss")},
                                                           {QStringLiteral("default"), QStringLiteral("Matte")},
                                                           {QStringLiteral("choices"), choices({{"Matte", "Matte"}})},
                                                       }));
    EXPECT_EQ(c.getStringValue(), QStringLiteral("Matte"));
    c.slider()->setFocus();
    QTest::keyClick(c.slider(), Qt::Key_Right);
    EXPECT_EQ(c.getStringValue(), QStringLiteral("Matte"));
}

TEST_F(OptionControlRoundTrip, SliderWithoutChoicesRunsFrom0To100At50)
{
    // No choices, bounds or default are given, so the slider falls back on its own range, and the
    // value is the position as text because there is no choice to translate it into.
    ComOrvanelKV2R4_PluginVKTLUI &c = build(QString(), dict({
                                                           {QStringLiteral("mainKeyword"), QStringLiteral("OVLevel")},
                                                           {QStringLiteral("control_type"), QStringLiteral("Slider")},
                                                       }));
    EXPECT_EQ(c.slider()->minimum(), 0);
    EXPECT_EQ(c.slider()->maximum(), 100);
    EXPECT_EQ(c.getStringValue(), QStringLiteral("50"));
}

TEST_F(OptionControlRoundTrip, ExtremeNumbersFromTheDescriptionStayInRange)
{
    platform::log::Capture log;
    // The bounds are the smallest and largest int, and the default lies beyond both.
    ComOrvanelKV2R4_PluginVKTLUI &widest = build(QString(),
                                                 dict({
                                                     {QStringLiteral("mainKeyword"), QStringLiteral("OVLevel")},
                                                     {QStringLiteral("control_type"), QStringLiteral("Slider")},
                                                     {QStringLiteral("min"), QStringLiteral("-2147483648")},
                                                     {QStringLiteral("max"), QStringLiteral("2147483647")},
                                                     {QStringLiteral("default"), QStringLiteral("99999999999")},
                                                 }));
    // Written as a subtraction because 2147483648 does not fit an int, so the plain negative
    // literal would have a wider type.
    EXPECT_EQ(widest.slider()->minimum(), -2147483647 - 1);
    EXPECT_EQ(widest.slider()->maximum(), 2147483647);
    // This is a tenth of the span, cut to a whole number: 2147483647 minus -2147483648 is
    // 4294967295. The span itself is larger than an int can hold, so it has to be worked out in a
    // wider type.
    EXPECT_EQ(widest.slider()->tickInterval(), 429496729);
    // The default is refused, not clamped: clamping would have put the slider at its maximum, but
    // it stays at 50.
    EXPECT_EQ(widest.slider()->value(), 50) << "a value beyond an int is refused";
    EXPECT_TRUE(log.containsPart(QStringLiteral("slider value \"99999999999\" out of range, refused")));

    // Multiplied by any row height above one, this count would overflow an int. The control must
    // drop it and keep the height of an ordinary popup.
    ComOrvanelKV2R4_PluginVKTLUI &blank = build(QString(),
                                                dict({
                                                    {QStringLiteral("mainKeyword"), QStringLiteral("OVNote")},
                                                    {QStringLiteral("control_type"), QStringLiteral("PopupButton")},
                                                    {QStringLiteral("text"), QStringLiteral("Note")},
                                                    {QStringLiteral("blank_line_count"), 2147483647},
                                                }));
    EXPECT_EQ(blank.getControlHeight(), blank.height()) << "no blank rows beyond the range";
    EXPECT_LT(blank.height(), 200);
}

TEST_F(OptionControlRoundTrip, DatePickersFollowEachOther)
{
    // The pickers come in a fixed order: date field, time field, calendar. Changing the day in the
    // first must reach the other two and the stored value, which is the number of seconds since
    // the epoch as text. The checks compare the pickers with each other and not with a fixed date,
    // so the local time zone does not matter.
    ComOrvanelKV2R4_PluginVKTLUI &c = build(QStringLiteral("Release"));
    auto *date = qobject_cast<QDateTimeEdit *>(c.getDatePickers().at(0));
    auto *time = qobject_cast<QDateTimeEdit *>(c.getDatePickers().at(1));
    date->setFocus();
    date->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(date, Qt::Key_Up);
    EXPECT_EQ(time->time(), date->time());
    EXPECT_EQ(qobject_cast<QCalendarWidget *>(c.getDatePickers().at(2))->selectedDate(), date->date());
    EXPECT_EQ(c.getStringValue(), QString::number(date->dateTime().toSecsSinceEpoch()));
}

// ---- Counted enabling --------------------------------------------------------

class OptionControlEnabling : public OptionControlTest
{};

TEST_F(OptionControlEnabling, EverySourceThatDisabledMustEnableAgain)
{
    ComOrvanelKV2R4_PluginVKTLUI &c = build(QStringLiteral("Staple"));
    // Sources are remembered by name, not tallied by call. Duplex disables twice but a single
    // enable releases it; the control then stays disabled because MediaType still holds it, and
    // comes back when that one lets go too.
    c.setEnabled(false, QStringLiteral("Duplex"));
    c.setEnabled(false, QStringLiteral("MediaType"));
    c.setEnabled(false, QStringLiteral("Duplex"));
    c.setEnabled(true, QStringLiteral("Duplex"));
    EXPECT_FALSE(c.isEnabled());
    c.setEnabled(true, QStringLiteral("MediaType"));
    EXPECT_TRUE(c.isEnabled());
}

TEST_F(OptionControlEnabling, PositiveSourcesFormALogicalSum)
{
    ComOrvanelKV2R4_PluginVKTLUI &c = build(QStringLiteral("Staple"));
    // Positive sources work the other way round: one that says yes is enough. After A withdraws, B
    // still keeps the control enabled; once B withdraws as well, none is left and it is disabled.
    c.setEnabledPositively(true, QStringLiteral("A"));
    c.setEnabledPositively(true, QStringLiteral("B"));
    c.setEnabledPositively(false, QStringLiteral("A"));
    EXPECT_TRUE(c.isEnabled());
    c.setEnabledPositively(false, QStringLiteral("B"));
    EXPECT_FALSE(c.isEnabled());
    // The logical sum is one disabling source among the others.
    c.setEnabled(false, QStringLiteral("Duplex"));
    // A makes the sum true again, but Duplex is still holding the control, so it stays disabled.
    // Both kinds of source have to agree.
    c.setEnabledPositively(true, QStringLiteral("A"));
    EXPECT_FALSE(c.isEnabled());
}

TEST_F(OptionControlEnabling, PopupItemsByDictionaryMoveTheSelectionToAnEnabledItem)
{
    ComOrvanelKV2R4_PluginVKTLUI &c = build(QStringLiteral("Staple"));
    c.setStringValue(QStringLiteral("TopLeftCorner"));
    posted.clear();
    // A choice the map does not mention is disabled like one mapped to false: TopLeftCorner is
    // missing here, and item 1 is checked as disabled below.
    c.setEnabledByDictionary(
        {{QStringLiteral("TopEdge"), true}, {QStringLiteral("Saddle"), true}, {QStringLiteral("None"), false}});
    auto *model = qobject_cast<QStandardItemModel *>(c.popupButton()->model());
    EXPECT_FALSE(model->item(0)->isEnabled());
    EXPECT_FALSE(model->item(1)->isEnabled());
    EXPECT_TRUE(model->item(2)->isEnabled());
    // The selected TopLeftCorner has just been disabled, so the selection moves to the first
    // enabled item, TopEdge at index 2.
    EXPECT_EQ(c.getStringValue(), QStringLiteral("TopEdge"));
    ASSERT_FALSE(posted.empty());
    // The forced move is announced like a user's change, with the new value, so that controls
    // depending on this one can follow.
    EXPECT_EQ(posted.back().userInfo.value(kParamater).toString(), QStringLiteral("TopEdge"));
}

TEST_F(OptionControlEnabling, LabelsGreyWithTheirControl)
{
    ComOrvanelKV2R4_PluginVKTLUI &c = build(QStringLiteral("Copies"));
    // Without a group argument, color() reads the palette's current group. The comparison thus
    // sees the colour the label is really drawn with, however the greying is done.
    const QColor enabled = c.titleLabel()->palette().color(QPalette::WindowText);
    c.setEnabled(false);
    EXPECT_NE(c.titleLabel()->palette().color(QPalette::WindowText), enabled);
    c.setEnabled(true);
    EXPECT_EQ(c.titleLabel()->palette().color(QPalette::WindowText), enabled);
}

// ---- Values and texts ----------------------------------------------------------

class OptionControlValues : public OptionControlTest
{};

TEST_F(OptionControlValues, OptionTextsLeaveTheValueAlone)
{
    ComOrvanelKV2R4_PluginVKTLUI &box = build(QStringLiteral("Collate"));
    box.setStringValue(QStringLiteral("False"));
    // The answer is the text key, not the translated text. For a check box, a value other than the
    // checked choice gives the text of the unchecked one, so even "Other" gets IDS_NONE.
    EXPECT_EQ(box.getOptionText(QStringLiteral("True")), QStringLiteral("IDS_COLLATE"));
    EXPECT_EQ(box.getOptionText(QStringLiteral("Other")), QStringLiteral("IDS_NONE"));
    EXPECT_EQ(box.getStringValue(), QStringLiteral("False"));
    EXPECT_EQ(box.getSelectedOptionText(), QStringLiteral("IDS_NONE"));

    ComOrvanelKV2R4_PluginVKTLUI &popup = build(QStringLiteral("Staple"));
    EXPECT_EQ(popup.getOptionText(QStringLiteral("Saddle")), QStringLiteral("IDS_SADDLE"));
    // Unlike the check box, a popup has no text to fall back on and answers null for an unknown
    // value.
    EXPECT_TRUE(popup.getOptionText(QStringLiteral("Nothing")).isNull());
    EXPECT_EQ(popup.getSelectedOptionText(), QStringLiteral("None"));
    // The separator is counted, which matches the five items of the popup.
    EXPECT_EQ(popup.getChoicesCount(), 5);
    // The number field answers -1, so a caller cannot mistake it for a control whose list of
    // choices is empty.
    EXPECT_EQ(build(QStringLiteral("Copies")).getChoicesCount(), -1);
}

TEST_F(OptionControlValues, DefaultWithoutADefaultOnlyAnnounces)
{
    ComOrvanelKV2R4_PluginVKTLUI &c = build(QString(),
                                            dict({
                                                {QStringLiteral("mainKeyword"), QStringLiteral("OVNote")},
                                                {QStringLiteral("control_type"), QStringLiteral("TextField_text")},
                                                {QStringLiteral("text"), QStringLiteral("Note")},
                                            }));
    c.setStringValue(QStringLiteral("hello"));
    posted.clear();
    // With no default in the description there is nothing to put back: the text stays, but the
    // keyword is still posted once, without a sender.
    c.setDefault();
    EXPECT_EQ(postedNames(), QStringList{QStringLiteral("OVNote")});
    EXPECT_EQ(posted.front().object, nullptr);
    EXPECT_EQ(c.getStringValue(), QStringLiteral("hello"));
}

TEST_F(OptionControlValues, RestoredPrintOptionTakesPrecedence)
{
    ComOrvanelKV2R4_PluginVKTLUI &c = build(QStringLiteral("Staple"));
    // The restored options are static and so shared by all controls. They are looked up by main
    // keyword, which is why the map names OVStaple and not the description's name.
    ComOrvanelKV2R4_PluginVKTLUI::setUpdateWithPrintOption(
        QVariantMap{{QStringLiteral("OVStaple"), QStringLiteral("Saddle")}});
    EXPECT_TRUE(c.updateWithPrintOption());
    EXPECT_EQ(c.getStringValue(), QStringLiteral("Saddle"));
    // The restored value also becomes the old value, so it counts as the starting point and not as
    // a change.
    EXPECT_EQ(c.getOldValue(), QStringLiteral("Saddle"));
    // Needed for the tests that follow: left in place, the static map would reach controls built
    // later in the same process.
    ComOrvanelKV2R4_PluginVKTLUI::setUpdateWithPrintOption(std::nullopt);
    EXPECT_FALSE(c.updateWithPrintOption());
}

TEST_F(OptionControlValues, PopupItemsFromOutside)
{
    platform::log::Capture log;
    ComOrvanelKV2R4_PluginVKTLUI &c = build(QStringLiteral("Staple"));
    // An empty list is logged and changes nothing, so all five items remain.
    c.removePopupButtonArray({});
    EXPECT_TRUE(log.contains(QStringLiteral("### ## Invalid list!")));
    EXPECT_EQ(c.popupButton()->count(), 5);

    // Items are removed by value, and "-" stands for the separator. Five minus two leaves three,
    // and Saddle moves from index 4 to 2.
    c.removePopupButtonArray({QStringLiteral("TopEdge"), QStringLiteral("-")});
    EXPECT_EQ(c.popupButton()->count(), 3);
    EXPECT_EQ(c.popupButton()->itemText(2), QStringLiteral("Saddle"));
    EXPECT_FALSE(c.popupButton()->itemIcon(1).isNull()) << "icon mode keeps the item icons";

    // The count goes from 3 to 6: the five described items plus the new one, which comes last at
    // index 5. The earlier removal is not carried over.
    c.addPopupButtonArray({{QStringLiteral("IDS_BACK"), QStringLiteral("Back")}});
    EXPECT_EQ(c.popupButton()->count(), 6);
    EXPECT_EQ(c.popupButton()->itemText(5), QStringLiteral("Back"));

    c.setPopupButtonArray({{QStringLiteral("IDS_FRONT"), QStringLiteral("Front")}});
    EXPECT_EQ(c.popupButton()->count(), 1);
    // An item supplied from outside can be selected by its value just like a described one.
    c.setStringValue(QStringLiteral("Front"));
    EXPECT_EQ(c.getStringValue(), QStringLiteral("Front"));
    c.setPopupButtonArray({});
    EXPECT_EQ(c.popupButton()->count(), 1) << "an empty list is ignored";
}

TEST_F(OptionControlValues, DescriptionWithoutTypeBuildsGroupOnlyAndStillTakesItsDefault)
{
    ComOrvanelKV2R4_PluginVKTLUI &c = build(QStringLiteral("GroupOnly"));
    // With no entry widget to hold it, the default must be kept by the control itself for this to
    // answer.
    EXPECT_EQ(c.getStringValue(), QStringLiteral("Kept"));
    EXPECT_EQ(c.titleLabel(), nullptr);
    EXPECT_EQ(c.findChildren<QLabel *>().size(), 2) << "group icon and group title";
    EXPECT_TRUE(c.isEnabled()) << "no entry widget: enabled";
}

TEST_F(OptionControlValues, PaneSpecificTitle)
{
    // The title is looked up under "text_" plus the pane name first and under "text" otherwise.
    // Pane "Media" finds text_Media and shows "Staple"; an empty pane name falls back to text and
    // shows "Copies". The fixture's English setting makes the translated words predictable.
    const QVariantMap d = dict({{QStringLiteral("mainKeyword"), QStringLiteral("OVSize")},
                                {QStringLiteral("control_type"), QStringLiteral("PopupButton")},
                                {QStringLiteral("text"), QStringLiteral("IDS_COPIES")},
                                {QStringLiteral("text_Media"), QStringLiteral("IDS_STAPLE")}});
    EXPECT_EQ(build(QString(), d, kWidth, QStringLiteral("Media")).titleLabel()->text(), QStringLiteral("Staple"));
    EXPECT_EQ(build(QString(), d).titleLabel()->text(), QStringLiteral("Copies"));
}

// ---- Children and folding --------------------------------------------------------

class OptionControlLayout : public OptionControlTest
{};

TEST_F(OptionControlLayout, ChildrenFollowTheEnableChoiceAndShareRowsWithoutOverlap)
{
    ComOrvanelKV2R4_PluginVKTLUI &c = build(QStringLiteral("Finisher"));
    ASSERT_EQ(c.children().size(), 3);
    // Children are found by main keyword, not by description name.
    ComOrvanelKV2R4_PluginVKTLUI *staple = c.getChildVKTLUI(QStringLiteral("OVFinisherStaple"));
    ComOrvanelKV2R4_PluginVKTLUI *side = c.getChildVKTLUI(QStringLiteral("OVFinisherSide"));
    ComOrvanelKV2R4_PluginVKTLUI *fold = c.getChildVKTLUI(QStringLiteral("OVFinisherFold"));
    // Stops the test here if a child is missing, since the pointers are used below.
    ASSERT_TRUE(staple && side && fold);
    // At a width of 400 the horizontal child starts at 200, the second half of the row that staple
    // opens.
    EXPECT_EQ(side->x(), kWidth / 2);
    EXPECT_EQ(side->y(), staple->y()) << "the horizontal child shares its row";
    EXPECT_GE(staple->y(), c.checkbox()->geometry().bottom());
    // The next row starts below the taller of the two controls sharing the row above, so neither
    // can be covered.
    EXPECT_GE(fold->y(), std::max(staple->geometry().bottom(), side->geometry().bottom()));
    EXPECT_FALSE(staple->geometry().intersects(side->geometry()));
    EXPECT_GE(c.getControlHeight(), fold->geometry().bottom());

    // Changing the value from outside must be enough to switch the children; no click is involved.
    c.setStringValue(QStringLiteral("False"));
    for (auto *child : c.children())
        EXPECT_FALSE(child->isEnabled());
    c.setStringValue(QStringLiteral("True"));
    for (auto *child : c.children())
        EXPECT_TRUE(child->isEnabled());
}

TEST_F(OptionControlLayout, IconModeCheckboxSwitchesItsIconsAndChildren)
{
    QVariantMap d = descriptions.value(QStringLiteral("Finisher")).toMap();
    d.insert(QStringLiteral("isEnabledIcon"), true);
    d.insert(QStringLiteral("mainKeyword"), QStringLiteral("OVCollate"));
    // Without an enable choice the value no longer governs the children, so what happens to them
    // below comes from the click in icon mode.
    d.remove(QStringLiteral("other_controls_enable_choice"));
    ComOrvanelKV2R4_PluginVKTLUI &c = build(QString(), d);
    QTest::mouseClick(c.checkbox(), Qt::LeftButton, {}, QPoint(8, c.checkbox()->height() / 2));
    EXPECT_EQ(c.getStringValue(), QStringLiteral("False"));
    for (auto *child : c.children())
        EXPECT_FALSE(child->isEnabled());

    // The counterpart: the same description without icon mode. The click changes the value to
    // "False" just the same, but the children keep their state.
    QVariantMap plainDict = descriptions.value(QStringLiteral("Finisher")).toMap();
    plainDict.remove(QStringLiteral("other_controls_enable_choice"));
    ComOrvanelKV2R4_PluginVKTLUI &plain = build(QString(), plainDict);
    plain.checkbox()->click();
    EXPECT_EQ(plain.getStringValue(), QStringLiteral("False"));
    QList<ComOrvanelKV2R4_PluginVKTLUI *> kids = plain.children();
    EXPECT_TRUE(kids.first()->isEnabled()) << "without icon mode a click leaves the children alone";
}

TEST_F(OptionControlLayout, UnfoldingReturnsToTheLaidOutHeight)
{
    ComOrvanelKV2R4_PluginVKTLUI &c = build(QStringLiteral("Finisher"));
    // The height right after the build is the unfolded one and has to equal maxHeight(), the
    // height that unfolding goes back to.
    const int laidOut = c.height();
    EXPECT_GT(c.maxHeight(), 0);
    EXPECT_EQ(c.maxHeight(), laidOut);
    QToolButton triangle;
    // A new QToolButton is neither checkable nor checked. setDisclosureButton() has to make it
    // both, or the first setChecked(false) below would change nothing and the control would not
    // fold.
    c.setDisclosureButton(&triangle);
    triangle.setChecked(false);
    // Folded, the control shrinks but keeps some height, so that the row with the triangle can
    // still be reached.
    EXPECT_LT(c.height(), laidOut);
    EXPECT_GT(c.height(), 0);
    triangle.setChecked(true);
    EXPECT_EQ(c.height(), laidOut);
}

TEST_F(OptionControlLayout, GeometryAtTheNominalFont)
{
    // The nominal 24-point rows, scaled to what this font's widgets need.
    ComOrvanelKV2R4_PluginVKTLUI &slider = build(
        QString(),
        dict({
            {QStringLiteral("mainKeyword"), QStringLiteral("OVLevel")},
            {QStringLiteral("control_type"), QStringLiteral("Slider")},
            {QStringLiteral("choices"), choices({{"1", "1"}, {"2", "2"}, {"3", "3"}, {"4", "4"}, {"5", "5"}})},
        }),
        300);
    EXPECT_EQ(slider.slider()->width(), 208);
    QList<int> stops;
    // findChildren() returns all labels of the slider. The ones under the stops are told apart by
    // their leading space, and sorting by x makes the comparison independent of the order they
    // were created in.
    for (QLabel *label : slider.findChildren<QLabel *>()) {
        if (label->text().startsWith(QLatin1Char(' ')))
            stops << label->x();
    }
    std::sort(stops.begin(), stops.end());
    // Five stops divide the way from 48 to 240 into four equal parts of 48.
    EXPECT_EQ(stops, (QList<int>{48, 96, 144, 192, 240}));

    ComOrvanelKV2R4_PluginVKTLUI &text = build(QString(),
                                               dict({
                                                   {QStringLiteral("mainKeyword"), QStringLiteral("OVNote")},
                                                   {QStringLiteral("control_type"), QStringLiteral("TextField_text")},
                                                   {QStringLiteral("text"), QStringLiteral("Note")},
                                                   {QStringLiteral("isEnabledButton"), QStringLiteral("YES")},
                                               }));
    EXPECT_EQ(text.textField()->x(), 24);
    // The field ends at 24 + 257 = 281. The button starts 4 further on at 285 and ends at 385,
    // within the control's width of 400.
    EXPECT_EQ(text.textField()->width(), 257);
    EXPECT_EQ(text.sideButton()->x(), 285);
    EXPECT_EQ(text.sideButton()->width(), 100);
    EXPECT_EQ(text.sideButton()->y(), text.textField()->y());
    EXPECT_GE(text.textField()->y(), text.titleLabel()->geometry().bottom());

    ComOrvanelKV2R4_PluginVKTLUI &twoLines = build(
        QString(), dict({
                       {QStringLiteral("mainKeyword"), QStringLiteral("OVCover")},
                       {QStringLiteral("control_type"), QStringLiteral("CheckBox")},
                       {QStringLiteral("text"), QStringLiteral("Front cover\rfrom the inserter")},
                   }));
    // The carriage return in the title splits it into two lines, hence two rows of 24. Only a
    // lower bound is checked because a larger font may need more.
    EXPECT_GE(twoLines.checkbox()->height(), 48);
    EXPECT_GE(twoLines.getControlHeight(), 48);

    ComOrvanelKV2R4_PluginVKTLUI &radio = build(
        QString(), dict({
                       {QStringLiteral("mainKeyword"), QStringLiteral("OVTray")},
                       {QStringLiteral("control_type"), QStringLiteral("RadioButton")},
                       {QStringLiteral("text"), QStringLiteral("Tray")},
                       {QStringLiteral("choices"), choices({{"1", "One"}, {"2", "Two"}, {"3", "Three"}})},
                   }));
    const QList<QAbstractButton *> cells = radio.radioButtonMatrix()->buttons();
    // Must hold before first() is called, which requires a list that is not empty.
    ASSERT_EQ(cells.size(), 3);
    // A QButtonGroup has no geometry of its own, so the matrix is reached through the widget its
    // cells sit in.
    const QWidget *matrix = cells.first()->parentWidget();
    EXPECT_GE(matrix->y(), radio.titleLabel()->geometry().bottom());
    // Three cells of at least 24 each.
    EXPECT_GE(matrix->height(), 72);
    // bottom() is the last pixel row inside the rectangle, so one is added to get the height
    // needed to contain it.
    EXPECT_GE(radio.getControlHeight(), matrix->geometry().bottom() + 1)
        << "the reported height covers the matrix, so the next row cannot overlap it";
}

} // namespace
