#pragma once
// The settings of one HTTP destination as the user types them: its name, the print
// server's address, an optional proxy and, with the proxy, a login. Two windows
// show this form (the HTTP destination dialog and the add-destination window's
// HTTP tab); the form holds the rules they share: the null-to-empty rule of the
// typed texts, which rows may be edited, the empty-field checks with their alerts,
// and what the typed values make of a destination record.
//
// The form works on the part of its window's state that it owns (State, a base of
// the window's state), so the window keeps one state and one change signal: the
// controller passes the form's changed() on as its own. The launcher's
// destinations have no proxy and no login: in its build those rows are not part
// of the form at all.

#include <QObject>
#include <QString>

class DestinationInfo;

class HttpDestinationForm : public QObject
{
    Q_OBJECT
public:
    /// Field limits (bytes of the default C-string encoding) and the port range.
    static constexpr quint32 kMaxNameBytes = 21;
    static constexpr quint32 kMaxAddressBytes = 255;
    static constexpr quint32 kMaxUserNameBytes = 255;
    static constexpr quint32 kMaxPasswordBytes = 31;
    static constexpr qint32 kMinPort = 0;
    static constexpr qint32 kMaxPort = 65535;

    /// The fields that may be given the focus after an alert.
    enum class Field { None, DestinationName, ServerAddress, ProxyHost };
    Q_ENUM(Field)

    /// What the form shows (a base of its window's state).
    struct State
    {
        // Texts (set once the window has loaded). Captions are titles: the view
        // appends the ":" of a label.
        QString nameCaption, serverCaption, proxyHostCaption, proxyPortCaption, loginCaption, passwordCaption;
        QString useProxyTitle, useAuthenticationTitle;
        QString placeholderFormat; ///< the byte fields' limit text, "%d" for the limit
        QString portToolTipFormat; ///< "Specify %@ for %@.": the range text, then the port's title
        QString rangeFormat;       ///< "%@ - %@%@": minimum, maximum, unit
        QString characterSet;      ///< the characters the address and login fields allow
        // The typed values: never null, so that an emptied field empties the record.
        QString destinationName, serverAddress, proxyHost, proxyPort, userName, password;
        bool useProxy = false;
        bool useAuthentication = false;
        // Enabled states.
        bool nameEnabled = true;
        bool serverEnabled = true;
        bool useProxyEnabled = true;
        bool proxyEnabled = false;             ///< proxy host and port with their labels
        bool useAuthenticationEnabled = false; ///< the authentication box
        bool loginEnabled = false;             ///< login name and password with their labels
        /// The proxy and login rows are part of the window (the launcher's
        /// destinations have neither).
        bool proxyAndLoginShown = true;
    };

    /// \a state outlives the form (it is the window state of the form's owner).
    explicit HttpDestinationForm(State &state, QObject *parent = nullptr);

    /// The texts of the form, and whether the proxy and login rows are there.
    void loadTexts();
    /// Shows the settings of \a record (its printer is not the form's business).
    void loadValues(const DestinationInfo &record);

    // The user's edits.
    void setDestinationName(const QString &text);
    void setServerAddress(const QString &text);
    void setProxyHost(const QString &text);
    void setProxyPort(const QString &text);
    void setUserName(const QString &text);
    void setPassword(const QString &text);
    void clickedUseProxy(bool on);
    void clickedUserAuthentication(bool on);

    /// Enables or disables the rows (disabled while the server is asked); the name
    /// only where \a nameEditable.
    void setEnabledControls(bool enabled, bool nameEditable);

    /// The empty-field checks of the enabled fields, in the window's order: the
    /// first empty one beeps, is alerted and gets the focus, and the answer is false.
    bool checkFilled();
    /// The name is taken: beeps, alerts and gives the name field the focus.
    void refuseSameName();
    /// Writes the typed settings into \a settings (the proxy and login only where
    /// the form has them).
    void writeSettings(DestinationInfo &settings) const;

signals:
    void changed();
    /// The view gives the field the keyboard focus (after an alert about it).
    void makeFirstResponder(HttpDestinationForm::Field field);

private:
    bool checkNotEmpty(const QString &value, Field field, const char *messageKey);
    void alertAbout(Field field, const char *messageKey);

    State &m_state;
};
