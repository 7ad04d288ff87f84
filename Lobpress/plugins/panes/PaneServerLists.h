#pragma once
// The print server's resource lists a pane's popup may offer: a control
// description names one under "server_list", and the popup then offers its own
// choices and the names of that list. Each list's rows keep the value the job
// carries and the text shown in columns of their own.

#include "Lobpress/plugins/PanePlugInHostInterface.h"

#include <QString>

namespace lobpress::panes {

/// The host's query of one list.
using ServerListQuery = std::optional<ResourceRows> (plugins::PanePlugInHostInterface::*)();

struct ServerList
{
    const char *name;
    ServerListQuery query;
    qsizetype valueColumn; ///< the name the job carries
    qsizetype textColumn;  ///< the text shown
};

/// The list of that name; null for a name no list has (no "server_list" at all).
const ServerList *serverListNamed(const QString &name);

/// The popup's items: its own choices first, then [text, value] of each row of the
/// list, each value once; a row without a value is left out (the popup's own empty
/// choice stands for it), and one without a text shows its value.
PopupPairs pairsWithListedRows(const ServerList &list, const PopupPairs &ownChoices, const ResourceRows &rows);

} // namespace lobpress::panes
