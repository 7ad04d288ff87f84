// Popups as plain data (PopupState) and their view: shown in a real QComboBox, the
// user's choice read back. The popup renders closed and open to PNG files under
// <build>/tests/common/renders/.

#include "Common/PopupState.h"
#include "Common/ui/ControlHelpers.h"
#include "Common/ui/PopupStateView.h"

#include "TestEnvironment.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// LOBPRESS_BINARY_DIR has to expand to a string literal, because the compiler joins it with the
// rest of the path before QStringLiteral takes the whole as one string.
const QString kRenderFolder = QStringLiteral(LOBPRESS_BINARY_DIR "/tests/common/renders");

// Leaves isSeparator at its default, so separators come from PopupState::addSeparator and not from
// here. Without the last two arguments the item asks for no icon.
PopupItem makeItem(const QString &title, const QVariant &representedObject, PopupIcon icon = PopupIcon::None,
                   const QString &iconPath = QString())
{
    PopupItem item;
    item.title = title;
    item.representedObject = representedObject;
    item.icon = icon;
    item.iconPath = iconPath;
    return item;
}

// A 32 by 32 stand-in for the bundle's "Classic" image.
QString classicImage(const QString &folder)
{
    // A new QImage has undefined pixels, so the fill below has to come before any painting. The
    // format carries alpha, which keeps the corners outside the rounded square transparent.
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setBrush(QColor(0x3a, 0x6e, 0xa5));
    painter.drawRoundedRect(2, 2, 28, 28, 6, 6);
    // The painter lets go of the image here, so that the finished pixels are saved and nothing is
    // still painting on the image when the function returns.
    painter.end();
    const QString path = folder + QStringLiteral("/Classic.png");
    image.save(path);
    return path;
}

// The favorite popup as the configuration service builds it, with one classic entry.
PopupState favoriteLikeState(const QString &folder)
{
    const QString weekly = folder + QStringLiteral("/Weekly.pfj");
    const QString proofs = folder + QStringLiteral("/Proofs.pfj");
    // The two files are created empty, because the FileIcon items below give these paths as their
    // icon source and the icon is meant to come from files that exist.
    for (const QString &path : {weekly, proofs}) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    }
    PopupState state;
    state.addItem(makeItem(QStringLiteral("DefaultFavorite"), QStringLiteral(""), PopupIcon::GenericDocument));
    // The separator takes index 1, which puts Proofs at 2, Weekly at 3 and the classic entry at 4.
    // The tests below count on these positions and on the total of 5.
    state.addSeparator();
    state.addItem(makeItem(QStringLiteral("Proofs"), proofs, PopupIcon::FileIcon, proofs));
    state.addItem(makeItem(QStringLiteral("Weekly"), weekly, PopupIcon::FileIcon, weekly));
    state.addItem(makeItem(QStringLiteral("Old (Classic)"), QStringLiteral("/classic/Old.pfj"), PopupIcon::Classic,
                           classicImage(folder)));
    // Index 3 is Weekly, since the separator is counted as an item.
    state.selectedIndex = 3;
    return state;
}

// QComboBox has no public query for separators. It marks the rows it inserts as such with this
// text under the accessible description role, and its own delegate recognises them by the same
// mark.
bool isSeparator(const QComboBox &popup, int index)
{
    return popup.itemData(index, Qt::AccessibleDescriptionRole).toString() == QStringLiteral("separator");
}

TEST(PopupStateView, ShowsItemsSeparatorsIconsAndTheSelection)
{
    const QString folder = testenv::freshDirectory(QStringLiteral("popup-view"));
    const PopupState state = favoriteLikeState(folder);
    QComboBox popup;
    // An entry from before must be gone once the state is shown. If it stayed, the box would count
    // 6 entries and not 5, and each row would be off by one.
    popup.addItem(QStringLiteral("stale"));
    // The spy starts only after the stale entry is in, because the first item added to an empty
    // box moves the current index from -1 to 0 and emits the signal.
    QSignalSpy changes(&popup, &QComboBox::currentIndexChanged);

    showPopupState(&popup, state);
    // The loop below reads rows by the state's indexes, so a wrong count ends the test here.
    ASSERT_EQ(popup.count(), state.count());
    EXPECT_EQ(changes.count(), 0) << "showing the state is not the user's choice";
    EXPECT_EQ(popup.currentIndex(), 3);
    EXPECT_EQ(popup.iconSize(), QSize(16, 16));
    for (int i = 0; i < state.count(); ++i) {
        const PopupItem &item = state.items.at(i);
        SCOPED_TRACE(item.title.toStdString());
        EXPECT_EQ(isSeparator(popup, i), item.isSeparator);
        // A separator has no text, represented object or icon to compare.
        if (item.isSeparator)
            continue;
        EXPECT_EQ(popup.itemText(i), item.title);
        EXPECT_EQ(popup.itemData(i, Qt::UserRole), item.representedObject);
        const QIcon icon = popup.itemIcon(i);
        // Each item of this state that is not a separator asks for some kind of icon, so a null
        // one is a failure for every row that gets here.
        ASSERT_FALSE(icon.isNull());
        // The classic image is 32 by 32, so this also shows that a larger source comes out at the
        // popup's size.
        EXPECT_EQ(icon.pixmap(QSize(16, 16)).size(), QSize(16, 16));
    }
    EXPECT_EQ(representedObjectOfSelectedItem(&popup), state.representedObjectOfSelectedItem());

    // A state without a selection shows none.
    PopupState unselected = state;
    // The same box is filled a second time, going from a selection at 3 to none. QComboBox selects
    // the first item it receives by itself, so -1 has to be set explicitly after filling.
    unselected.selectedIndex = -1;
    showPopupState(&popup, unselected);
    EXPECT_EQ(popup.currentIndex(), -1);
}

TEST(PopupStateView, IconsByKind)
{
    const QString folder = testenv::freshDirectory(QStringLiteral("popup-icons"));
    EXPECT_TRUE(iconForPopupItem(makeItem(QStringLiteral("none"), QString())).isNull());
    EXPECT_TRUE(iconForPopupItem(makeItem(QStringLiteral("c"), QString(), PopupIcon::Classic)).isNull())
        << "no Classic image in the bundle: no icon";
    // A path at which no file exists has the same result as no path: a null icon.
    EXPECT_TRUE(iconForPopupItem(
                    makeItem(QStringLiteral("c"), QString(), PopupIcon::Classic, folder + QStringLiteral("/no.png")))
                    .isNull());
    EXPECT_FALSE(iconForPopupItem(makeItem(QStringLiteral("d"), QString(), PopupIcon::GenericDocument)).isNull());
    EXPECT_FALSE(
        iconForPopupItem(makeItem(QStringLiteral("c"), QString(), PopupIcon::Classic, classicImage(folder))).isNull());
}

// The generic document icon is kept between refreshes, but never past a change of
// the style or icon theme it was made from.
TEST(PopupStateView, GenericDocumentIconFollowsTheStyleAndTheme)
{
    // A style whose file icon is one plain colour.
    class PlainFileIcon : public QProxyStyle
    {
    public:
        // The proxy style takes ownership of the Fusion style made here and passes on to it
        // whatever is not overridden.
        explicit PlainFileIcon(QColor colour)
            : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), m_colour(colour)
        {}
        QIcon standardIcon(StandardPixmap which, const QStyleOption *option, const QWidget *widget) const override
        {
            if (which != SP_FileIcon)
                return QProxyStyle::standardIcon(which, option, widget);
            // The pixmap has exactly the popup's icon size, so no scaling stands between the fill
            // colour and the pixel that is read back.
            QPixmap pixmap(kPopupIconSide, kPopupIconSide);
            pixmap.fill(m_colour);
            return QIcon(pixmap);
        }

    private:
        QColor m_colour;
    };
    // Builds a new item for each call, so an icon that survives between two calls can only have
    // been kept by iconForPopupItem. One pixel in the middle is enough, as the test icons are a
    // single colour throughout.
    const auto centreOf = [] {
        const QIcon icon = iconForPopupItem(makeItem(QStringLiteral("d"), QString(), PopupIcon::GenericDocument));
        return icon.pixmap(QSize(kPopupIconSide, kPopupIconSide))
            .toImage()
            .pixelColor(kPopupIconSide / 2, kPopupIconSide / 2);
    };
    // The name is remembered and not the style object, because QApplication deletes the current
    // style as soon as another one is set.
    const QString styleBefore = QApplication::style()->name();
    const QString themeBefore = QIcon::themeName();
    // No theme holds the icon: the style's file icon stands for it.
    QIcon::setThemeName(QStringLiteral("lobpress-test-no-icons"));
    // Red comes twice to cover a new style object that looks the same as the last. Blue then
    // reveals an icon kept from the previous style, as it would still be red.
    const QColor colours[] = {Qt::red, Qt::red, Qt::blue};
    for (const QColor &colour : colours) {
        SCOPED_TRACE(colour.name().toStdString());
        // The application owns the style from here on and deletes it at the next setStyle.
        QApplication::setStyle(new PlainFileIcon(colour));
        EXPECT_EQ(centreOf(), colour);
        // The second request may be answered with the kept icon and has to give the same colour.
        EXPECT_EQ(centreOf(), colour) << "asked again";
    }
    // A theme that holds it: its icon, and the style's again once it is left.
    const QString themes = testenv::freshDirectory(QStringLiteral("popup-icon-theme"));
    // QIcon finds a theme by the name of its folder under the search paths, so this folder name is
    // what setThemeName receives below. The Name entry in index.theme is only for display.
    const QString theme = themes + QStringLiteral("/lobpress-test-green");
    ASSERT_TRUE(QDir().mkpath(theme + QStringLiteral("/16x16/mimetypes")));
    // Without index.theme the folder does not count as a theme. The Directories entry and the
    // section name must both match the folder made above, or the image in it is not found.
    ASSERT_TRUE(testenv::writeFile(theme + QStringLiteral("/index.theme"),
                                   "[Icon Theme]\nName=Green\nDirectories=16x16/mimetypes\n\n"
                                   "[16x16/mimetypes]\nSize=16\nType=Fixed\n"));
    QImage green(kPopupIconSide, kPopupIconSide, QImage::Format_ARGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(theme + QStringLiteral("/16x16/mimetypes/text-x-generic.png")));
    const QStringList searchPathsBefore = QIcon::themeSearchPaths();
    // The search path is set before the theme name, so that the theme can be found when it is
    // chosen. The earlier paths stay in the list behind the new one.
    QIcon::setThemeSearchPaths(QStringList{themes} + searchPathsBefore);
    QIcon::setThemeName(QStringLiteral("lobpress-test-green"));
    EXPECT_EQ(centreOf(), QColor(Qt::green)) << "a theme that holds the icon";
    QIcon::setThemeName(QStringLiteral("lobpress-test-no-icons"));
    // The last style of the loop, the blue one, is still installed, so blue means that the icon
    // comes from the style again and that the green one was not kept.
    EXPECT_EQ(centreOf(), QColor(Qt::blue)) << "the theme left";
    QIcon::setThemeSearchPaths(searchPathsBefore);
    // Builds a new style from the remembered name, which also deletes the blue one.
    QApplication::setStyle(QStyleFactory::create(styleBefore));
    QIcon::setThemeName(themeBefore);
    EXPECT_NE(centreOf(), QColor(Qt::blue)) << "the style before";
}

TEST(PopupStateView, ReadsTheUsersChoiceBack)
{
    const QString folder = testenv::freshDirectory(QStringLiteral("popup-choice"));
    PopupState state = favoriteLikeState(folder);
    // Starting at 0 puts the separator at 1 directly in the way of a single Down key, which has to
    // land on 2.
    state.selectedIndex = 0;
    QComboBox popup;
    showPopupState(&popup, state);
    popup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));

    // The keyboard steps over the separator, as the user's arrow key does.
    QTest::keyClick(&popup, Qt::Key_Down);
    readPopupSelection(&popup, state);
    EXPECT_EQ(state.selectedIndex, 2);
    EXPECT_EQ(state.selectedTitle(), QStringLiteral("Proofs"));
    EXPECT_EQ(state.representedObjectOfSelectedItem(), QVariant(folder + QStringLiteral("/Proofs.pfj")));

    // With nothing selected in the box, reading back must clear the selection in the state as well
    // and not leave the earlier 2.
    popup.setCurrentIndex(-1);
    readPopupSelection(&popup, state);
    EXPECT_FALSE(state.hasSelection());
    EXPECT_EQ(state.count(), 5) << "the items stay";
}

TEST(PopupStateView, RendersClosedAndOpen)
{
    const QString folder = testenv::freshDirectory(QStringLiteral("popup-render"));
    ASSERT_TRUE(QDir().mkpath(kRenderFolder));
    QComboBox popup;
    popup.setMinimumWidth(220);
    showPopupState(&popup, favoriteLikeState(folder));
    popup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
    ASSERT_TRUE(popup.grab().save(kRenderFolder + QStringLiteral("/PopupState-closed.png")));

    popup.showPopup();
    // The open list lives in a top-level window of its own, so grabbing the combo box would not
    // include it.
    QWidget *list = popup.view()->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    const QImage open = list->grab().toImage();
    // Three closed heights is a loose lower bound for four text rows and a separator. It fails
    // when the list is cut down to a row or two, and it does not depend on the exact row height of
    // a style.
    EXPECT_GT(open.height(), popup.height() * 3) << "every item shows";
    ASSERT_TRUE(open.save(kRenderFolder + QStringLiteral("/PopupState-open.png")));
    popup.hidePopup();
}

TEST(PopupState, AnswersAsTheComboBoxHelpers)
{
    PopupState state;
    QComboBox popup;
    state.addItem(makeItem(QStringLiteral("a"), 1));
    state.addSeparator();
    state.addItem(makeItem(QStringLiteral("b"), 2));
    showPopupState(&popup, state);
    // Adding items to a state selects nothing, so there is neither a represented object nor a
    // title, and the title is null and not merely empty.
    EXPECT_FALSE(state.representedObjectOfSelectedItem().isValid());
    EXPECT_TRUE(state.selectedTitle().isNull());

    // The steps share one state and one box, so each starts from the selection the step before it
    // left: 2, 2, 2, 0, 0. Changing their order changes the expected indexes.
    struct Step
    {
        QString title;
        int fallbackIndex;
        bool found;
        int selectedIndex;
    };
    const Step steps[] = {
        {QStringLiteral("b"), 0, true, 2},   {QString(), 0, false, 2}, // a null title changes nothing
        {QStringLiteral("B"), 7, false, 2},                            // case counts; no item at the fallback
        {QStringLiteral("zz"), 0, false, 0},                           // unknown: the fallback
        {QStringLiteral("a"), 2, true, 0},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.title.toStdString());
        // The same request goes to the state and to the box, and both have to agree on the answer
        // and on the index they end at. The return value tells whether the title was found, not
        // whether the selection moved.
        EXPECT_EQ(state.selectWithTitle(step.title, step.fallbackIndex), step.found);
        EXPECT_EQ(selectWithTitle(&popup, step.title, step.fallbackIndex), step.found);
        EXPECT_EQ(state.selectedIndex, step.selectedIndex);
        EXPECT_EQ(popup.currentIndex(), step.selectedIndex);
        EXPECT_EQ(state.representedObjectOfSelectedItem(), representedObjectOfSelectedItem(&popup));
    }
    // Only the state refuses to select a separator for an empty title.
    EXPECT_FALSE(state.selectWithTitle(QStringLiteral(""), 2));
    // The steps ended at index 0, so 2 shows that the fallback was taken and the separator at
    // index 1 was passed over.
    EXPECT_EQ(state.selectedIndex, 2);
}

} // namespace
