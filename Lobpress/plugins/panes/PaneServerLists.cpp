/*
 * Ties the list name in a control description to a host query and the columns to read from its
 * rows, then merges such rows into a popup's choices. The pane runs the query itself between the
 * two calls, so nothing here contacts the server.
 */
#include "Lobpress/plugins/panes/PaneServerLists.h"

#include <algorithm>

namespace lobpress::panes {

namespace {

using plugins::PanePlugInHostInterface;

constexpr ServerList kServerLists[] = {
    {"calibration", &PanePlugInHostInterface::getCalibFileList, 0, 0},
    {"deviceLink", &PanePlugInHostInterface::getDeviceLinkFileList, 0, 0},
    {"userTrc", &PanePlugInHostInterface::getUserTrcProfileList, 0, 0},
    {"densityAdjust", &PanePlugInHostInterface::getDensityAdjustProfileList, 0, 0},
    // [display name, font name]
    {"font", &PanePlugInHostInterface::getFontList, 1, 0},
    {"imposition", &PanePlugInHostInterface::getImpositionFileList, 0, 0},
    {"normalizer", &PanePlugInHostInterface::getNormalizerFileList, 0, 0},
    {"trapping", &PanePlugInHostInterface::getTrappingFileList, 0, 0},
    {"watermark", &PanePlugInHostInterface::getWaterMarkFileList, 0, 0},
    {"form", &PanePlugInHostInterface::getFormFileList, 0, 0},
    {"pagination", &PanePlugInHostInterface::getPagenationFileList, 0, 0},
    {"customNote", &PanePlugInHostInterface::getCustomNoteFileList, 0, 0},
    {"note", &PanePlugInHostInterface::getNoteFileList, 0, 0},
    // The common folder first, as [its text, ""], then [name, name]: the common
    // folder is the popup's own empty choice.
    {"jobFolder", &PanePlugInHostInterface::getJobFolderList, 1, 0},
};

} // namespace

const ServerList *serverListNamed(const QString &name)
{
    // The match is exact and case-sensitive. The result points into the static table, so callers
    // may keep it and must not delete it.
    for (const ServerList &list : kServerLists)
        if (name == QLatin1String(list.name))
            return &list;
    return nullptr;
}

PopupPairs pairsWithListedRows(const ServerList &list, const PopupPairs &ownChoices, const ResourceRows &rows)
{
    PopupPairs pairs = ownChoices;
    for (const QStringList &row : rows) {
        // A row too short for a column yields an empty string here instead of an out-of-range
        // read.
        const QString value = row.value(list.valueColumn);
        const QString text = row.value(list.textColumn);
        // Searches the pairs gathered so far, not just the popup's own, so a repeated row is
        // dropped too: with columns 0 and 0, rows [a], [a], [""] add only [a, a].
        const bool offered = std::any_of(pairs.cbegin(), pairs.cend(),
                                         [&value](const PopupPair &pair) { return pair.value(1) == value; });
        if (!value.isEmpty() && !offered)
            pairs.append({text.isEmpty() ? value : text, value});
    }
    return pairs;
}

} // namespace lobpress::panes
