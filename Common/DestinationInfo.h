#pragma once
// The record of one print destination: an HTTP print server with one of its logical
// printers (or, historically, an AppleTalk printer). Backed by one dictionary so that
// keys this build does not know travel unchanged through copies and storage.
//
// Records are shared by identity (the current destination of the option window is
// the very record its popup holds), so they are handed around as DestinationInfoPtr;
// a null pointer stands for "no record".

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>

class DestinationInfo;
using DestinationInfoPtr = std::shared_ptr<DestinationInfo>;

class DestinationInfo
{
public:
    /// Keys of the backing dictionary (also the keys of the stored dictionary form).
    static inline const QString kNbpObject = QStringLiteral("nbpObject");
    static inline const QString kNbpType = QStringLiteral("nbpType");
    static inline const QString kNbpZone = QStringLiteral("nbpZone");
    static inline const QString kIotType = QStringLiteral("iotType");
    static inline const QString kIotSubType = QStringLiteral("iotSubType");
    static inline const QString kParamName = QStringLiteral("paramName");
    static inline const QString kIsUseProxy = QStringLiteral("isUseProxy");
    static inline const QString kProxyHost = QStringLiteral("proxyHost");
    static inline const QString kProxyPort = QStringLiteral("proxyPort");
    static inline const QString kIsUseAuthentication = QStringLiteral("isUseAuthentication");
    static inline const QString kUserName = QStringLiteral("userName");
    static inline const QString kPassword = QStringLiteral("password");
    static inline const QString kHostName = QStringLiteral("hostName");
    /// The launcher's product code of an HTTP printer (first 5 characters of its name).
    static inline const QString kNbpProduct = QStringLiteral("nbpProduct");

    /// The NBP type of an HTTP destination.
    static inline const QString kHttpType = QStringLiteral("http");

    /// A record with every field at its default.
    DestinationInfo();
    virtual ~DestinationInfo();
    DestinationInfo(const DestinationInfo &other);
    DestinationInfo &operator=(const DestinationInfo &other);

    static DestinationInfoPtr create() { return std::make_shared<DestinationInfo>(); }

    /// A new record with a deep copy of the dictionary, password included.
    virtual DestinationInfoPtr copy() const;

    /// A record holding a copy of the dictionary, every key kept (an old "password"
    /// key included: it is taken into the record).
    static DestinationInfoPtr destinationInfoWithDictionary(const QVariantMap &dictionary);
    /// Same, from a variant: null (and non-dictionary) variants give null.
    static DestinationInfoPtr destinationInfoWithDictionary(const QVariant &dictionary);

    /// The record of the one-line TAB-separated text form; a null text gives null.
    /// An empty field keeps its place (the fields after it are not shifted).
    static DestinationInfoPtr destinationInfoWithString(const QString &text);

    /// A record from an AppleTalk NBP tuple (at_nbptuple bytes); null when the data is
    /// null or too short.
    static DestinationInfoPtr destinationInfoWithNbpTuple(const QByteArray &tuple);

    /// The dictionary form for storage: every key except "password".
    QVariantMap toDictionary() const;
    /// The whole dictionary as held in memory (password included). For the owner only.
    const QVariantMap &dictionary() const { return m_dictionary; }

    /// "zone\ttype\tobject\tiotType\tiotSubType" and, for HTTP records, "\tname";
    /// control characters of a field (a TAB, a line end) are left out.
    QString toString() const;

    /// Same nbpObject, nbpType and nbpZone (case-sensitive); null gives false. The
    /// launcher compares nbpProduct first as well.
    bool isEqualTonNbpTuple(const DestinationInfo *other) const;
    bool isEqualTonNbpTuple(const DestinationInfoPtr &other) const { return isEqualTonNbpTuple(other.get()); }

    /// Every destination of the main application is an HTTP destination; the
    /// launcher's are when nbpType is "http".
    virtual bool isHttpType() const;
    /// httpDestinationName for HTTP records, else nbpObject.
    QString objectNameForDisplay() const;
    /// The title under which destination popups show the record: the name, or in
    /// the launcher "zone:object" for a record that is not an HTTP one.
    QString popupName() const;
    /// "DestinationInfo: <dictionary form>" (never the password); for log lines.
    QString description() const;

    QString nbpObject() const;
    void setNbpObject(const QString &value);
    QString nbpType() const;
    void setNbpType(const QString &value);
    QString nbpZone() const;
    void setNbpZone(const QString &value);
    qint32 iotType() const;
    void setIotType(qint32 value);
    qint32 iotSubType() const;
    void setIotSubType(qint32 value);
    QString httpDestinationName() const;
    void setHttpDestinationName(const QString &value);
    bool isUseProxy() const;
    void setIsUseProxy(bool value);
    QString proxyHost() const;
    void setProxyHost(const QString &value);
    qint32 proxyPort() const;
    void setProxyPort(qint32 value);
    bool isUseAuthentication() const;
    void setIsUseAuthentication(bool value);
    QString userName() const;
    void setUserName(const QString &value);
    QString password() const;
    /// Setting a password (not a null text) ends a pending read: the record holds it.
    void setPassword(const QString &value);
    /// Whether the password has not been read from the credential store yet (a list
    /// read with it left for later): password() is then empty although the store
    /// may hold one. Kept in memory only; copies carry it.
    bool isPasswordPending() const { return m_passwordPending; }
    void setPasswordPending(bool pending) { m_passwordPending = pending; }
    QString hostName() const;
    void setHostName(const QString &value);
    /// The launcher's product code ("" when unset); a null text is ignored.
    QString nbpProduct() const;
    void setNbpProduct(const QString &value);

    /// The integer value of a text: leading white space skipped, optional sign, decimal
    /// digits up to the first other character; 0 without digits; clamped to 32 bits.
    static qint32 intValueOfText(const QString &text);

    // Backing-store helpers, also used by the launcher's additions.
    /// The stored text, or `defaultValue` when the key is absent. A null `text` setter
    /// argument (QString()) is ignored by every text setter.
    QString _stringForKey(const QString &key, const QString &defaultValue) const;
    qint32 _intValueForKey(const QString &key, qint32 defaultValue) const;
    void _setInt(qint32 value, const QString &key);
    void _setString(const QString &value, const QString &key);
    void _setDictionary(const QVariantMap &dictionary);
    /// Text of one at_nvestr name (length byte, then up to 32 ASCII bytes).
    static QString _stringWithAtNveStr(const QByteArray &nvestr);

protected:
    /// Stores one field of the text form by its index; the launcher's build reads more.
    virtual void storeTextField(int index, const QString &field);

private:
    QVariantMap m_dictionary;
    bool m_passwordPending = false;
};
