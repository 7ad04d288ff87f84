// The gallery of text fields: each kind of field with its formatter, shown in an
// active window as a user meets it and saved as <build>/test-pictures/<name>.png to
// be looked at. Their behaviour is tested beside each field's own tests.

#include "Common/ui/LengthFormatters.h"
#include "Common/ui/ValidationFormatters.h"
#include "Common/ui/WexaNumberFormatter.h"
#include "FieldTesting.h"
#include "Lobpress/options/ui/PluginTextFields.h"
#include "Lobpress/options/ui/VKTLSecureTextField.h"
#include "Lobpress/options/ui/VKTLTextField.h"
#include "platform/Alert.h"

#include <QLabel>
#include <QLineEdit>
#include <functional>
#include <gtest/gtest.h>

namespace {

using fieldtest::typeText;

// One row of the gallery. The test runs fill while the window is still hidden and type only after
// it is active; a row with an empty type is pictured just as fill left it.
struct Picture
{
    // Serves both as the picture's file name and as the suffix of the test's name, so it must be
    // unique among the rows and hold only letters, digits and underscores, as GoogleTest requires.
    const char *name;
    QSize size; ///< the window's size; empty for the window's own
    std::function<void(fieldtest::Window &)> fill;
    /// Runs once the window is active: focus and typing show as a user sees them.
    std::function<void()> type;
};

// The parameter is a pointer into kPictures, whose static storage outlives the test runs, so no
// row is copied.
class FieldPictures : public ::testing::TestWithParam<const Picture *>
{};

TEST_P(FieldPictures, RendersInAnActiveWindow)
{
    const Picture &picture = *GetParam();
    // Declared before the window, so it is still there while the window and its fields are
    // destroyed.
    platform::ScriptedAlertPresenter alerts;
    fieldtest::Window window;
    // A row's {} gives QSize(), which is -1 by -1 and counts as empty, so the resize is skipped.
    if (!picture.size.isEmpty())
        window.widget()->resize(picture.size);
    picture.fill(window);
    // A window that fails to show ends the test here: nothing is typed and no picture is saved.
    ASSERT_TRUE(window.show());
    if (picture.type)
        picture.type();
    window.savePicture(QString::fromLatin1(picture.name));
}

// Carries a field from a row's fill to the same row's type, as these lambdas capture nothing. A
// row that types must set it in its own fill: after a test it still holds the address of a field
// from that test's window.
QLineEdit *g_typedInto = nullptr;

const Picture kPictures[] = {
    {"ValidationFormatters",
     {},
     [](fieldtest::Window &window) {
         auto *pages = window.add(new QLineEdit);
         auto *mail = window.add(new QLineEdit);
         (new PageRangeFormatter(0, 32, FormatterCharacterSet::fromCharacters(QStringLiteral("0123456789,- ")),
                                 QStringLiteral("Check the pages.")))
             ->attachTo(pages);
         // The 32 repeats the limit given to the formatter above; change both together.
         setPlaceholderStringAndToolTip(pages, 32, QStringLiteral("Pages, e.g. 1-3, 5 (up to %d bytes)"));
         (new MailAddressFormatter(0, 128, FormatterCharacterSet::fromRange(0x21, 0x7E), QString()))->attachTo(mail);
         mail->setText(QStringLiteral("ann@example.com; bob@example.com"));
     },
     {}},
    {"WexaNumberFormatter",
     {},
     [](fieldtest::Window &window) {
         window.add(new QLabel(QStringLiteral("Proxy port:")));
         g_typedInto = window.add(new QLineEdit);
         // The tooltip and placeholder below spell out this range by hand, and the typed 8080 lies
         // inside it.
         WexaNumberFormatter::attachIntFormatter(g_typedInto, 0, 65535);
         g_typedInto->setToolTip(QStringLiteral("0 to 65535"));
         g_typedInto->setPlaceholderText(QStringLiteral("0 to 65535"));
     },
     [] {
         g_typedInto->setFocus();
         typeText(g_typedInto, QStringLiteral("8080"));
     }},
    {"LengthFormatters",
     {360, 120},
     [](fieldtest::Window &window) {
         window.add(new QLabel(QStringLiteral("Job name (escaped, 31 characters)")));
         attachMaxLengthFormatterWithEscape(window.add(new QLineEdit), 31, QStringLiteral("Up to %d characters"));
         window.add(new QLabel(QStringLiteral("Destination name (63 bytes)")));
         // Only this second field is remembered, so the job name field above stays empty in the
         // picture.
         g_typedInto = window.add(new QLineEdit);
         attachMaxBytesFormatter(g_typedInto, 63, QStringLiteral("Up to %d bytes"));
     },
     [] {
         g_typedInto->setFocus();
         // 15 characters but 16 bytes in UTF-8, since é takes two; well within the 63 allowed.
         typeText(g_typedInto, QStringLiteral("Imprimante Café"));
     }},
    {"PluginTextFields",
     {320, 160},
     [](fieldtest::Window &window) {
         window.add(new QLabel(QStringLiteral("Copies:")));
         window.add(new ComOrvanelKV2R4_PluginNoEmptyTextField)->setText(QStringLiteral("1"));
         window.add(new QLabel(QStringLiteral("Notify by e-mail:")));
         window.add(new ComOrvanelKV2R4_PluginMailAddressTextField)->setText(QStringLiteral("ann@example.com"));
         window.add(new QLabel(QStringLiteral("Password:")));
         window.add(new ComOrvanelKV2R4_PluginKeloPasswordTextField)->setText(QStringLiteral("secret"));
     },
     {}},
    {"VKTLTextField",
     {300, 140},
     [](fieldtest::Window &window) {
         window.add(new QLabel(QStringLiteral("Copies (1 to 999):")));
         auto *copies = window.add(new VKTLTextField);
         copies->setKeyword(QStringLiteral("Copies"));
         copies->setNum(true);
         copies->setUnit(VKTLTextField::UnitInteger);
         copies->setMax(999);
         copies->setMin(1);
         // Set after the limits, and within their 1 to 999.
         copies->setIntValue(12);
         window.add(new QLabel(QStringLiteral("Job name:")));
         window.add(new VKTLTextField)->setText(QStringLiteral("Quarterly report"));
     },
     {}},
    {"VKTLSecureTextField",
     {},
     [](fieldtest::Window &window) {
         window.add(new QLabel(QStringLiteral("Job password:")));
         g_typedInto = window.add(new VKTLSecureTextField);
     },
     [] {
         g_typedInto->setFocus();
         typeText(g_typedInto, QStringLiteral("s3cret!"));
     }},
};

INSTANTIATE_TEST_SUITE_P(Gallery, FieldPictures, ::testing::ValuesIn([] {
                             std::vector<const Picture *> pictures;
                             // Must stay a reference: with a copy, each stored pointer would point
                             // at a loop variable that is gone after its turn.
                             for (const Picture &picture : kPictures)
                                 pictures.push_back(&picture);
                             return pictures;
                         }()),
                         [](const ::testing::TestParamInfo<const Picture *> &param) {
                             return std::string(param.param->name);
                         });

} // namespace
