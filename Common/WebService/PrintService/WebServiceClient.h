#pragma once
// The one entry into the print server's resource service. The option panes ask it
// for the server's resources (calibration files, profiles, fonts, job resources,
// custom papers, devices, job folders, feeders, stackers) and get them back as rows
// of strings, the text to show first.
//
// A query never reports an error: a failed query gives an empty list, and a query
// without a server address gives no list at all (std::nullopt). Every query waits
// for its reply while running the calling thread's event loop, so timers and
// events keep being served; a query started from inside that wait ends first.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

/// Rows of one resource list; each row's first value is the text to show.
using ResourceRows = QList<QStringList>;

/// The columns of the rows read from a list's entries (files, profiles, fonts, job
/// resources). Reply: the values in the order the server lists the entry's pairs, a
/// pair the entry lacks adding nothing. Keys: one column per key of the list, in the
/// list's own order (a file's name, comment and time; a font's display name and font
/// name), "" for a pair the entry lacks.
enum class ColumnOrder { Reply, Keys };

class WebServiceClient
{
public:
    WebServiceClient() = default;

    /// The port the resource service listens on.
    static constexpr int kServicePort = 8888;
    /// Redirects the service port (tests run a stand-in on a free port); 0 restores kServicePort.
    static void setServicePortForTesting(int port);
    static int servicePort();
    /// Shortens the 30 s wait for data (tests of a silent server); 0 restores it.
    static void setRequestTimeoutForTesting(double seconds);

    /// Every query takes the server's host name or address; a null QString means
    /// that no destination is chosen and gives std::nullopt.
    std::optional<ResourceRows> getCalibFileList(const QString &address);
    std::optional<ResourceRows> getDeviceLinkFileList(const QString &address);
    std::optional<ResourceRows> getUserTrcProfileList(const QString &address);
    std::optional<ResourceRows> getDensityAdjustProfileList(const QString &address);
    std::optional<ResourceRows> getFontList(const QString &address);
    /// Resource types: 2 imposition, 3 normalizer, 4 trapping, 6 watermark, 9 form,
    /// 14 pagination, 15 custom note, 16 note.
    std::optional<ResourceRows> GetJobResourceList(const QString &address, qint32 resourceType);
    /// Custom papers: rows ["<index>-<name>", "CustomPaper<index>"].
    std::optional<ResourceRows> getPrePostDeviceList(const QString &address);
    /// Devices: rows [value, key] for each plain pair of the reply.
    std::optional<ResourceRows> getDeviceList(const QString &address);
    /// The common-folder row, then [name, name] per job folder.
    std::optional<ResourceRows> getJobFolderList(const QString &address);
    std::optional<ResourceRows> getFeederInfoList(const QString &address);
    std::optional<ResourceRows> getStackerInfoList(const QString &address);

    /// The columns of the rows read from entries; ColumnOrder::Reply unless set.
    void setColumnOrder(ColumnOrder order) { m_columnOrder = order; }

    /// Whether the last query of this client had its exchange end without error: the
    /// server answered, maybe with an empty list or a refusal. False before any query,
    /// without an address, and when the server could not be reached, did not answer
    /// in time or sent no readable reply.
    bool answered() const { return m_answered; }
    /// Whether the server sent a reply to the last query at all, readable or not (a
    /// reply that is no XML ends that query alone). False before any query, without
    /// an address, and when the server could not be reached, did not answer in time
    /// or refused the authentication.
    bool replied() const { return m_replied; }

    /// False inside hosts that must not reach the server (a main bundle named
    /// "Adobe Reader" or "Acrobat"); true otherwise.
    bool isCommunicationPossible() const;
    /// The address as it goes into the service URL: a CGI port after the host
    /// dropped, IPv6 literals bracketed, with their zone separator "%" written "%25".
    static QString convertUrlAddress(const QString &address);

private:
    ColumnOrder m_columnOrder = ColumnOrder::Reply;
    bool m_answered = false;
    bool m_replied = false;
};
