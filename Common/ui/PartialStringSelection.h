#pragma once
// Type-ahead selection in a table: the first row whose text in a column begins
// with what the user typed, ignoring case.

#include <QString>
#include <QtCore/qnamespace.h>
#include <functional>

class QTableView;

/// The role under which a table's horizontal header item holds its column
/// identifier; a column without one is identified by its header text.
inline constexpr int kColumnIdentifierRole = Qt::UserRole + 0x4C50;

/// Selects the first row whose value in the column \a columnIdentifier is at least
/// as long as \a partial and begins with it, ignoring case; scrolls it into view.
/// \a selectionShouldChange, when given, may refuse the change. Answers whether a
/// row was selected.
bool selectRowWithPartialString(QTableView *table, const QString &partial, const QString &columnIdentifier,
                                const std::function<bool(QTableView *)> &selectionShouldChange = {});
