// The print server's resource lists of the host interface. Each call asks the
// current destination's server through a new query client. While the panes are
// told that the window shows, the host remembers what it asked, so that a pane
// asking a list another pane asked gets the same rows, and a server that did not
// answer is not asked again: the window then waits for one time-out at most.
//
// The rows' texts come from the network and end up in popups and, as the value a
// pane picks, in the job's options: they are made fit to show and store the way
// every name from the network is (no control characters, bounded length).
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

std::optional<ResourceRows> sanitized(std::optional<ResourceRows> rows)
{
    if (rows)
        for (QStringList &row : *rows)
            for (QString &value : row)
                value = sanitizedNetworkName(value);
    return rows;
}

} // namespace

std::optional<ResourceRows> PanePlugInMgr::serverList(const char *list, const ServerQuery &query)
{
    WebServiceClient client;
    if (!m_showingRound)
        return sanitized(query(client, destinationAddress()));
    ShowingRound &round = *m_showingRound;
    if (round.quiet)
        return destinationAddress().isNull() ? std::nullopt : std::optional<ResourceRows>(ResourceRows());
    const auto known = round.lists.find(QLatin1String(list));
    if (known != round.lists.end())
        return known->second;
    std::optional<ResourceRows> rows = sanitized(query(client, destinationAddress()));
    // An empty list from a server that answered is that server's list; only a
    // server that did not answer silences the round.
    if (rows && !client.answered())
        round.quiet = true;
    round.lists.emplace(QLatin1String(list), rows);
    return rows;
}

std::optional<ResourceRows> PanePlugInMgr::getCalibFileList()
{
    return serverList("getCalibFileList", [](WebServiceClient &client, const QString &address) {
        return client.getCalibFileList(address);
    });
}

std::optional<ResourceRows> PanePlugInMgr::getDeviceLinkFileList()
{
    return serverList("getDeviceLinkFileList", [](WebServiceClient &client, const QString &address) {
        return client.getDeviceLinkFileList(address);
    });
}

std::optional<ResourceRows> PanePlugInMgr::getUserTrcProfileList()
{
    return serverList("getUserTrcProfileList", [](WebServiceClient &client, const QString &address) {
        return client.getUserTrcProfileList(address);
    });
}

std::optional<ResourceRows> PanePlugInMgr::getDensityAdjustProfileList()
{
    return serverList("getDensityAdjustProfileList", [](WebServiceClient &client, const QString &address) {
        return client.getDensityAdjustProfileList(address);
    });
}

std::optional<ResourceRows> PanePlugInMgr::getFontList()
{
    return serverList("getFontList",
                      [](WebServiceClient &client, const QString &address) { return client.getFontList(address); });
}

std::optional<ResourceRows> PanePlugInMgr::jobResourceList(const char *list, qint32 resourceType)
{
    return serverList(list, [resourceType](WebServiceClient &client, const QString &address) {
        return client.GetJobResourceList(address, resourceType);
    });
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
    return serverList("getPrePostDeviceList", [](WebServiceClient &client, const QString &address) {
        return client.getPrePostDeviceList(address);
    });
}

std::optional<ResourceRows> PanePlugInMgr::getJobFolderList()
{
    return serverList("getJobFolderList", [](WebServiceClient &client, const QString &address) {
        return client.getJobFolderList(address);
    });
}

std::optional<ResourceRows> PanePlugInMgr::getDeviceList()
{
    return serverList("getDeviceList",
                      [](WebServiceClient &client, const QString &address) { return client.getDeviceList(address); });
}

std::optional<ResourceRows> PanePlugInMgr::getFeederInfoList()
{
    return serverList("getFeederInfoList", [](WebServiceClient &client, const QString &address) {
        return client.getFeederInfoList(address);
    });
}

std::optional<ResourceRows> PanePlugInMgr::getStackerInfoList()
{
    return serverList("getStackerInfoList", [](WebServiceClient &client, const QString &address) {
        return client.getStackerInfoList(address);
    });
}

} // namespace lobpress::plugins
