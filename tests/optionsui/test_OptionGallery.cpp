// Every control type as the gallery builds it from the pane's descriptions, and the
// stress pane's long titles, extreme values and many stops, at the usual font and
// at a large one: each renders to a PNG under the build folder, draws something,
// keeps every widget inside itself and the height it reports (so it never reaches
// into its neighbour), gives each widget room and the height its text needs, and
// has no two widgets on top of each other.

#include "tests/optionsui/gallery/OptionGallery.h"

#include "Lobpress/options/ControlDescription.h"
#include "Lobpress/options/ui/ComOrvanelKV2R4_PluginVKTLUI.h"
#include "platform/Bundle.h"
#include "platform/SystemLog.h"
#include "LayoutChecks.h"
#include "TestEnvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QSlider>
#include <gtest/gtest.h>

namespace {

constexpr int kGalleryWidth = 460;
/// Pixels that must differ from the background for a control to count as drawn.
constexpr int kMinimumInk = 50;
/// The narrowest field a user can still type into and read.
constexpr int kUsableFieldWidth = 40;

const QString kRenderFolder = QStringLiteral(LOBPRESS_BINARY_DIR "/tests/optionsui/renders");

/// The widgets a user sees as one piece: their own children are theirs to lay out.
bool isLeaf(const QWidget *w, const ComOrvanelKV2R4_PluginVKTLUI *control)
{
    return w->parentWidget() == control && !qobject_cast<const ComOrvanelKV2R4_PluginVKTLUI *>(w);
}

int inkPixels(const QImage &image, QRgb background)
{
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += image.pixel(x, y) != background;
    return ink;
}

struct FontCase
{
    const char *name;
    const char *pane; ///< bundle name in the test data, without ".plugin"
    qreal pointSize;
};

class OptionGalleryRender : public ::testing::TestWithParam<FontCase>
{
protected:
    OptionGalleryRender()
        : language("LOBPRESS_LANGUAGE", "en"),
          pane(QStringLiteral(LOBPRESS_TEST_DATA_DIR "/") + QLatin1String(GetParam().pane) + QStringLiteral(".plugin"))
    {}

    testenv::ScopedEnv language;
    platform::Bundle pane;
    // The stress pane's values beyond their range are refused with log lines.
    platform::log::Capture log;
};

TEST_P(OptionGalleryRender, EveryControlRendersInsideItsRowWithoutOverlap)
{
    const FontCase fontCase = GetParam();
    const QVariantMap descriptions = readControlDescriptions(&pane);
    ASSERT_FALSE(descriptions.isEmpty());
    const bool everyType = QLatin1String(fontCase.pane) == QLatin1String("Gallery");

    QWidget host;
    QFont font = QApplication::font();
    font.setPointSizeF(fontCase.pointSize);
    host.setFont(font);
    OptionGallery gallery(&pane, descriptions, {}, kGalleryWidth, &host);
    host.resize(gallery.size());
    host.show();

    // One control of every type the descriptions know.
    QSet<int> kinds;
    for (const ComOrvanelKV2R4_PluginVKTLUI *c : gallery.controls()) {
        kinds.insert(int(c->description().kind()));
        for (const ComOrvanelKV2R4_PluginVKTLUI *child : c->children())
            kinds.insert(int(child->description().kind()));
    }
    for (ControlKind k :
         {ControlKind::CheckBox, ControlKind::TextFieldNumber, ControlKind::TextFieldText,
          ControlKind::SecureTextFieldText, ControlKind::Slider, ControlKind::RadioButton, ControlKind::HRadioButton,
          ControlKind::PopupButton, ControlKind::DatePicker, ControlKind::None})
        EXPECT_TRUE(!everyType || kinds.contains(int(k))) << int(k);

    const QString folder = kRenderFolder + QLatin1Char('/') + QLatin1String(fontCase.name);
    ASSERT_TRUE(QDir().mkpath(folder));
    gallery.grab().save(folder + QStringLiteral("/gallery.png"));

    const ComOrvanelKV2R4_PluginVKTLUI *previous = nullptr;
    for (ComOrvanelKV2R4_PluginVKTLUI *control : gallery.controls()) {
        SCOPED_TRACE(control->objectName().toStdString());
        const QImage picture = control->grab().toImage();
        ASSERT_TRUE(picture.save(folder + QLatin1Char('/') + control->objectName() + QStringLiteral(".png")));
        EXPECT_GT(inkPixels(picture, control->palette().color(QPalette::Window).rgb()), kMinimumInk)
            << "the control renders empty";

        if (previous) {
            EXPECT_GE(control->y(), previous->y() + previous->getControlHeight()) << "overlaps the control above";
        }
        previous = control;

        QList<const ComOrvanelKV2R4_PluginVKTLUI *> views{control};
        for (const ComOrvanelKV2R4_PluginVKTLUI *child : control->children())
            views << child;
        for (const ComOrvanelKV2R4_PluginVKTLUI *view : views) {
            SCOPED_TRACE(view->mainKeyword().toStdString());
            // Every widget shown counts: one squeezed to nothing, or pushed outside
            // the control, is exactly what a user could not use.
            QList<QWidget *> leaves;
            for (QWidget *w : layoutcheck::shownChildren(view)) {
                if (isLeaf(w, view))
                    leaves << w;
            }
            layoutcheck::expectCleanLayout(view, leaves, QRect(0, 0, view->width(), view->getControlHeight()));
            for (QWidget *w : std::as_const(leaves)) {
                const std::string what = layoutcheck::describe(w);
                const auto *label = qobject_cast<QLabel *>(w);
                const bool text = label || qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w)
                                  || qobject_cast<QLineEdit *>(w);
                if (label && label->wordWrap()) {
                    EXPECT_GE(w->height(), label->heightForWidth(w->width())) << what << " is cut off";
                } else if (text && !(label && label->text().isEmpty())) {
                    EXPECT_GE(w->height(), w->sizeHint().height()) << what << " is cut off";
                }
                // Labels and buttons show their whole text, wrapped or elided to
                // their width (fields and popups may scroll or elide).
                if ((label && !label->wordWrap()) || qobject_cast<QAbstractButton *>(w)) {
                    EXPECT_GE(w->width(), w->sizeHint().width()) << what << " is cut off at its end";
                }
                if (qobject_cast<QLineEdit *>(w)) {
                    EXPECT_GE(w->width(), kUsableFieldWidth) << what << " is too narrow to type into";
                }
            }
        }
        // Children never sit on each other or on their parent's own widgets.
        const QList<ComOrvanelKV2R4_PluginVKTLUI *> kids = control->children();
        for (const ComOrvanelKV2R4_PluginVKTLUI *kid : kids) {
            EXPECT_GE(kid->x(), 0) << kid->mainKeyword().toStdString() << " starts outside its parent";
            EXPECT_LE(kid->geometry().right() + 1, control->width())
                << kid->mainKeyword().toStdString() << " reaches outside its parent";
        }
        for (qsizetype i = 0; i < kids.size(); ++i) {
            for (qsizetype j = i + 1; j < kids.size(); ++j) {
                const QRect a = kids[i]->geometry().adjusted(0, 0, 0, kids[i]->getControlHeight() - kids[i]->height());
                const QRect b = kids[j]->geometry().adjusted(0, 0, 0, kids[j]->getControlHeight() - kids[j]->height());
                EXPECT_FALSE(a.intersects(b))
                    << kids[i]->mainKeyword().toStdString() << " overlaps " << kids[j]->mainKeyword().toStdString();
            }
        }
    }
}

std::string fontCaseName(const ::testing::TestParamInfo<FontCase> &fontCase)
{
    return fontCase.param.name;
}

INSTANTIATE_TEST_SUITE_P(Fonts, OptionGalleryRender,
                         ::testing::Values(FontCase{"regular", "Gallery", 10}, FontCase{"large", "Gallery", 20},
                                           FontCase{"stress_regular", "Stress", 10},
                                           FontCase{"stress_large", "Stress", 20}),
                         fontCaseName);

TEST(OptionGallery, TopLevelNamesLeaveChildrenOut)
{
    const QVariantMap descriptions{
        {QStringLiteral("Parent"),
         QVariantMap{{QStringLiteral("other_controls"), QVariantList{QStringLiteral("Child")}}}},
        {QStringLiteral("Child"), QVariantMap{}},
        {QStringLiteral("Alone"), QVariantMap{}},
    };
    EXPECT_EQ(OptionGallery::topLevelNames(descriptions),
              (QStringList{QStringLiteral("Alone"), QStringLiteral("Parent")}));
}

} // namespace
