/*
 * Checks selecting a table row by typing the start of its text. The column is looked up by an
 * identifier kept in the header, its cells are compared in row order without regard to case, and
 * the first match replaces the current selection unless an optional callback refuses. The return
 * value tells whether a row was selected.
 */
#include "Common/ui/PartialStringSelection.h"

#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// A table with a "name" column (identified by header role) after a "kind" column.
struct Table
{
    explicit Table(const QStringList &names)
    {
        model.setColumnCount(2);
        model.setHorizontalHeaderLabels({QStringLiteral("Kind"), QStringLiteral("Name")});
        // The identifier has its own role, apart from the label the user sees, so a label can
        // change without breaking the lookup.
        model.setHeaderData(1, Qt::Horizontal, QStringLiteral("name"), kColumnIdentifierRole);
        model.setHeaderData(0, Qt::Horizontal, QStringLiteral("kind"), kColumnIdentifierRole);
        // The Kind cells all start with "ab", so a search in the wrong column would match row 0
        // and show up in the case that expects -1.
        for (const QString &name : names)
            model.appendRow({new QStandardItem(QStringLiteral("abc")), new QStandardItem(name)});
        view.setModel(&model);
    }
    int selectedRow() const
    {
        const auto rows = view.selectionModel()->selectedRows();
        // Gives -1 for several selected rows as well as for none.
        return rows.size() == 1 ? rows.first().row() : -1;
    }
    // Declared before the view, so it is destroyed after the view that uses it.
    QStandardItemModel model;
    QTableView view;
};

} // namespace

TEST(PartialStringSelection, SelectsFirstRowStartingWithTypedTextIgnoringCase)
{
    // The cell must start with the typed text, not the other way round: "a" does not match "ab".
    // "Printer 2" wins over "printer 1" because it stands in the earlier row.
    const struct
    {
        QStringList rows;
        QString typed;
        int expectedRow;
    } cases[] = {
        {{QStringLiteral("Abc"), QStringLiteral("x"), QStringLiteral("a")}, QStringLiteral("ab"), 0},
        {{QStringLiteral("a"), QStringLiteral("x")}, QStringLiteral("ab"), -1},
        {{QStringLiteral("x"), QStringLiteral("Printer 2"), QStringLiteral("printer 1")}, QStringLiteral("PRINTER"), 1},
    };
    for (const auto &c : cases) {
        Table table(c.rows);
        EXPECT_EQ(selectRowWithPartialString(&table.view, c.typed, QStringLiteral("name")), c.expectedRow >= 0);
        EXPECT_EQ(table.selectedRow(), c.expectedRow) << c.typed.toStdString();
    }
}

TEST(PartialStringSelection, DelegateMayRefuseAndSelectionReplacesTheOldOne)
{
    Table table({QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")});
    table.view.selectRow(2);
    EXPECT_FALSE(selectRowWithPartialString(&table.view, QStringLiteral("be"), QStringLiteral("name"),
                                            [](QTableView *) { return false; }));
    EXPECT_EQ(table.selectedRow(), 2);

    EXPECT_TRUE(selectRowWithPartialString(&table.view, QStringLiteral("be"), QStringLiteral("name"),
                                           [](QTableView *) { return true; }));
    // Had row 2 stayed selected as well, this would be -1.
    EXPECT_EQ(table.selectedRow(), 1);
    EXPECT_FALSE(selectRowWithPartialString(&table.view, QStringLiteral("be"), QStringLiteral("nope")));
}
