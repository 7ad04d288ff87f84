/*
 * Checks the free functions that read and change Qt widgets: choosing a popup item, finding the
 * object attached to a control, enabling groups of controls, setting titles and locating table
 * columns. Each test builds its own widgets, calls a function and reads the result back from the
 * widget, so no state passes between tests. The widgets are never shown, but a QApplication must
 * exist before they are created. Expected colours come from the application palette, so the tests
 * hold for whichever style is in use.
 */
#include "Common/ui/ControlHelpers.h"
#include "Common/ui/PartialStringSelection.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

// Each item carries a dictionary whose "optionKeyword" is the title in lower case, so "B" is found
// again as "b". The parent owns the popup and deletes it.
QComboBox *popupWithItems(QWidget *parent, const QStringList &titles)
{
    auto *popup = new QComboBox(parent);
    for (const QString &title : titles)
        popup->addItem(title, QVariantMap{{QStringLiteral("optionKeyword"), title.toLower()}});
    return popup;
}

// The answer tells only whether the title was found; a fallback that gets selected still answers
// false. With two items, fallback 5 leaves index 0 alone. A null title changes nothing even though
// fallback 1 exists. Fallback -1 must not reach setCurrentIndex, which would clear the selection.
TEST(ControlHelpers, SelectWithTitleFallsBackOnlyToAnExistingIndex)
{
    const struct
    {
        const char *name;
        QString title;
        int fallback;
        bool answer;
        int selected;
    } cases[] = {
        {"title found", QStringLiteral("B"), 0, true, 1},
        {"missing title, fallback out of range", QStringLiteral("C"), 5, false, 0},
        {"missing title, fallback in range", QStringLiteral("C"), 1, false, 1},
        {"null title", QString(), 1, false, 0},
        {"case differs", QStringLiteral("b"), -1, false, 0},
    };
    QWidget window;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QComboBox *popup = popupWithItems(&window, {QStringLiteral("A"), QStringLiteral("B")});
        popup->setCurrentIndex(0);
        EXPECT_EQ(selectWithTitle(popup, c.title, c.fallback), c.answer);
        EXPECT_EQ(popup->currentIndex(), c.selected);
    }
}

// A popup keeps the object in its current item's data, other controls in a property. Without a
// property, or with one that isn't a dictionary, the lookup gives an invalid QVariant.
TEST(ControlHelpers, RepresentedObjectsOfPopupsAndControls)
{
    QWidget window;
    QComboBox *popup = popupWithItems(&window, {QStringLiteral("A"), QStringLiteral("B")});
    popup->setCurrentIndex(1);
    EXPECT_EQ(representedObjectOfSelectedItem(popup).toMap().value(QStringLiteral("optionKeyword")),
              QStringLiteral("b"));
    EXPECT_EQ(representedObjectForKey(popup, QStringLiteral("optionKeyword")), QStringLiteral("b"));

    QPushButton button(&window);
    EXPECT_FALSE(representedObjectForKey(&button, QStringLiteral("k")).isValid());
    button.setProperty(kRepresentedObjectProperty, QStringLiteral("not a dictionary"));
    EXPECT_FALSE(representedObjectForKey(&button, QStringLiteral("k")).isValid());
    button.setProperty(kRepresentedObjectProperty, QVariantMap{{QStringLiteral("k"), 7}});
    EXPECT_EQ(representedObjectForKey(&button, QStringLiteral("k")), QVariant(7));

    QComboBox empty(&window);
    EXPECT_FALSE(representedObjectOfSelectedItem(&empty).isValid());
}

TEST(ControlHelpers, GroupsGreyTheirLabelsAndDisableTheirControls)
{
    QWidget window;
    QLabel label(QStringLiteral("Copies:"), &window);
    QLineEdit readOnly(&window);
    readOnly.setReadOnly(true);
    QPushButton button(&window);
    QCheckBox checkBox(&window);
    // The check box stays out of the group it drives; otherwise switching the group off would also
    // disable the control that turns it on again.
    const QList<QWidget *> group{&label, &readOnly, &button};
    const QPalette app = QApplication::palette();
    const QColor greyed = app.color(QPalette::Disabled, QPalette::WindowText);

    setEnabledConrtols(false, group);
    EXPECT_FALSE(button.isEnabled());
    // Reading the Active colours shows that the palette itself was changed: a widget that is
    // merely disabled would still report its normal colour here. A line edit draws its content
    // with the Text role, hence the other role below.
    EXPECT_EQ(label.palette().color(QPalette::Active, QPalette::WindowText), greyed);
    EXPECT_EQ(readOnly.palette().color(QPalette::Active, QPalette::Text), greyed);

    setEnabledConrtols(true, group);
    EXPECT_TRUE(button.isEnabled());
    EXPECT_TRUE(label.isEnabled());
    EXPECT_EQ(label.palette().color(QPalette::Active, QPalette::WindowText),
              app.color(QPalette::Active, QPalette::WindowText));

    // The check box drives the group only while it is both on and enabled.
    checkBox.setChecked(true);
    EXPECT_TRUE(setEnabledConrtolsByCheckBox(&checkBox, group));
    EXPECT_TRUE(button.isEnabled());
    // Disabling leaves the box checked, so only the enabled half of the condition fails here.
    checkBox.setEnabled(false);
    EXPECT_FALSE(setEnabledConrtolsByCheckBox(&checkBox, group));
    EXPECT_FALSE(button.isEnabled());
    EXPECT_FALSE(isOnAndEnabled(nullptr));
}

TEST(ControlHelpers, TitlesCarryOneColon)
{
    QLabel label;
    setTitleString(&label, QStringLiteral("Paper"));
    EXPECT_EQ(label.text(), QStringLiteral("Paper:"));
    QPushButton button;
    setTitleString(&button, QStringLiteral("Tray"));
    EXPECT_EQ(button.text(), QStringLiteral("Tray:"));
    // Only one colon is taken off, so "Paper::" keeps its first.
    EXPECT_EQ(stringByDeletingControlTitleSuffix(QStringLiteral("Paper::")), QStringLiteral("Paper:"));
    EXPECT_EQ(stringByDeletingControlTitleSuffix(QStringLiteral("Paper")), QStringLiteral("Paper"));
}

TEST(ControlHelpers, BrowserCellColumnByIdentifier)
{
    QTableWidget table(2, 2);
    auto *header = new QTableWidgetItem(QStringLiteral("Printer"));
    header->setData(Qt::UserRole, QStringLiteral("object"));
    table.setHorizontalHeaderItem(1, header);
    table.setItem(0, 1, new QTableWidgetItem(QStringLiteral("a long printer name")));
    // Column 0 has no header item yet and row 1 has no cell in column 1, so the search and the
    // cell changes must both pass over null items. The table owns the items given to it.
    EXPECT_EQ(setBrowserCellToColumn(&table, QStringLiteral("object")), 1);
    EXPECT_TRUE(table.wordWrap());
    EXPECT_FALSE(table.item(0, 1)->flags() & Qt::ItemIsEditable);
    // The identifier that type-ahead selection finds a column by works here too.
    auto *kind = new QTableWidgetItem(QStringLiteral("Kind"));
    kind->setData(kColumnIdentifierRole, QStringLiteral("kind"));
    table.setHorizontalHeaderItem(0, kind);
    EXPECT_EQ(setBrowserCellToColumn(&table, QStringLiteral("kind")), 0);
    // Both an unknown identifier and a null table answer -1, so callers must check before using
    // the result as a column.
    EXPECT_EQ(setBrowserCellToColumn(&table, QStringLiteral("missing")), -1);
    EXPECT_EQ(setBrowserCellToColumn(nullptr, QStringLiteral("object")), -1);
}

} // namespace
