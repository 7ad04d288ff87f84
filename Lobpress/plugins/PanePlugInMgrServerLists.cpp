// The print server's resource lists of the host interface. Each call asks the
// current destination's server through a new query client. While the panes are
// told that the window shows, the host remembers what it asked, so that a pane
// asking a list another pane asked gets the same rows, and a server that did not
// reply is not asked again: the window then waits for one time-out at most. A
// reply that could not be read ends its own list alone.
//
// The rows keep the columns the panes are promised, whatever order the server
// lists an entry's pairs in: a file's name, comment and time; a font's display
// name and font name. Their texts come from the network and end up in popups and,
// as the value a pane picks, in the job's options. A row whose name would go back
// to the server is left out when that name is not fit to take as it stands (a
// name made fit would name something the server does not have); texts that are
// only shown (comments, times, a font's display name) are made fit to show.
#include "Lobpress/plugins/PanePlugInMgr.h"

#include "Common/NetworkNames.h"

namespace lobpress::plugins {

namespace {

// GetJobResourceList resource types.
enum JobResourceType : qint32 {
    ImpositionResource = 2,
    NormalizerResource = 3,
    TrappingResource = 4,
    WaterMarkResource = 6,
    FormResource = 9,
    PaginationResource = 14,
    CustomNoteResource = 15,
    NoteResource = 16,
};

// Columns of a list that are shown and nothing more.
const QList<qsizetype> kNoneShownOnly;
// A file's or profile's comment and time, after its name.
const QList<qsizetype> kCommentAndTime{1, 2};
// A font's display name, before its font name.
const QList<qsizetype> kDisplayName{0};

/// The rows fit for the panes: those with a name that is not fit left out, the
/// texts that are only shown made fit.
std::optional<ResourceRows> fitRows(std::optional<ResourceRows> rows, const QList<qsizetype> &shownOnly)
{
    if (!rows)
        return rows;
    ResourceRows kept;
    kept.reserve(rows->size());
    for (QStringList &row : *rows) {
        bool fit = true;
        for (qsizetype column = 0; column < row.size() && fit; ++column) {
            if (shownOnly.contains(column))
                row[column] = sanitizedNetworkName(row[column]);
            else
                fit = isAcceptableNetworkName(row[column]);
        }
        if (fit)
            kept.append(std::move(row));
    }
    return kept;
}

} // namespace

std::optional<ResourceRows> PanePlugInMgr::serverList(const char *list, const ServerQuery &query,
                                                      const QList<qsizetype> &shownOnly)
{
    WebServiceClient client;
    client.setColumnOrder(ColumnOrder::Keys);
    if (!m_showingRound)
        return fitRows(query(client, destinationAddress()), shownOnly);
    ShowingRound &round = *m_showingRound;
    if (round.quiet)
        return destinationAddress().isNull() ? std::nullopt : std::optional<ResourceRows>(ResourceRows());
    const auto known = round.lists.find(QLatin1String(list));
    if (known != round.lists.end())
        return known->second;
    std::optional<ResourceRows> rows = fitRows(query(client, destinationAddress()), shownOnly);
    // An empty list from a server that replied is that server's list, and so is
    // an unreadable reply: only a server that did not reply silences the round.
    if (rows && !client.replied())
        round.quiet = true;
    round.lists.emplace(QLatin1String(list), rows);
    return rows;
}

std::optional<ResourceRows> PanePlugInMgr::getCalibFileList()
{
    return serverList(
        "getCalibFileList",
        [](WebServiceClient &client, const QString &address) { return client.getCalibFileList(address); },
        kCommentAndTime);
}

std::optional<ResourceRows> PanePlugInMgr::getDeviceLinkFileList()
{
    return serverList(
        "getDeviceLinkFileList",
        [](WebServiceClient &client, const QString &address) { return client.getDeviceLinkFileList(address); },
        kCommentAndTime);
}

std::optional<ResourceRows> PanePlugInMgr::getUserTrcProfileList()
{
    return serverList(
        "getUserTrcProfileList",
        [](WebServiceClient &client, const QString &address) { return client.getUserTrcProfileList(address); },
        kCommentAndTime);
}

std::optional<ResourceRows> PanePlugInMgr::getDensityAdjustProfileList()
{
    return serverList(
        "getDensityAdjustProfileList",
        [](WebServiceClient &client, const QString &address) { return client.getDensityAdjustProfileList(address); },
        kCommentAndTime);
}

std::optional<ResourceRows> PanePlugInMgr::getFontList()
{
    return serverList(
        "getFontList", [](WebServiceClient &client, const QString &address) { return client.getFontList(address); },
        kDisplayName);
}

std::optional<ResourceRows> PanePlugInMgr::jobResourceList(const char *list, qint32 resourceType)
{
    return serverList(
        list,
        [resourceType](WebServiceClient &client, const QString &address) {
            return client.GetJobResourceList(address, resourceType);
        },
        kCommentAndTime);
}

std::optional<ResourceRows> PanePlugInMgr::getImpositionFileList()
{
    return jobResourceList("getImpositionFileList", ImpositionResource);
}

std::optional<ResourceRows> PanePlugInMgr::getNormalizerFileList()
{
    return jobResourceList("getNormalizerFileList", NormalizerResource);
}

std::optional<ResourceRows> PanePlugInMgr::getTrappingFileList()
{
    return jobResourceList("getTrappingFileList", TrappingResource);
}

std::optional<ResourceRows> PanePlugInMgr::getWaterMarkFileList()
{
    return jobResourceList("getWaterMarkFileList", WaterMarkResource);
}

std::optional<ResourceRows> PanePlugInMgr::getFormFileList()
{
    return jobResourceList("getFormFileList", FormResource);
}

std::optional<ResourceRows> PanePlugInMgr::getPagenationFileList()
{
    return jobResourceList("getPagenationFileList", PaginationResource);
}

std::optional<ResourceRows> PanePlugInMgr::getCustomNoteFileList()
{
    return jobResourceList("getCustomNoteFileList", CustomNoteResource);
}

std::optional<ResourceRows> PanePlugInMgr::getNoteFileList()
{
    return jobResourceList("getNoteFileList", NoteResource);
}

std::optional<ResourceRows> PanePlugInMgr::getPrePostDeviceList()
{
    return serverList(
        "getPrePostDeviceList",
        [](WebServiceClient &client, const QString &address) { return client.getPrePostDeviceList(address); },
        kNoneShownOnly);
}

std::optional<ResourceRows> PanePlugInMgr::getJobFolderList()
{
    return serverList(
        "getJobFolderList",
        [](WebServiceClient &client, const QString &address) { return client.getJobFolderList(address); },
        kNoneShownOnly);
}

std::optional<ResourceRows> PanePlugInMgr::getDeviceList()
{
    return serverList(
        "getDeviceList", [](WebServiceClient &client, const QString &address) { return client.getDeviceList(address); },
        kNoneShownOnly);
}

std::optional<ResourceRows> PanePlugInMgr::getFeederInfoList()
{
    return serverList(
        "getFeederInfoList",
        [](WebServiceClient &client, const QString &address) { return client.getFeederInfoList(address); },
        kNoneShownOnly);
}

std::optional<ResourceRows> PanePlugInMgr::getStackerInfoList()
{
    return serverList(
        "getStackerInfoList",
        [](WebServiceClient &client, const QString &address) { return client.getStackerInfoList(address); },
        kNoneShownOnly);
}

} // namespace lobpress::plugins
