#pragma once
// The resource service's data: the generic property tree (dictionaries and arrays
// of key/value pairs), the three result enumerations, and the request and
// response record of each operation, with their readers from reply elements and
// their writers.
// Every field of a record has a getter and a setter of its name, as the records'
// interface promises: some setters are not called by our own readers (they set the
// fields through setField) and are kept for that interface.

#include "Common/WebService/PrintService/SoapValues.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class PrintService_Record;
class PrintService_PropDict;
class PrintService_PropArray;
class PrintService_PropKeyValue;

/// A value of the tree: a string or a record (most often a dictionary or array).
using PrintService_Value = std::variant<QString, std::shared_ptr<PrintService_Record>>;

namespace printservice {
/// The service's target namespace.
inline constexpr char kServiceNamespace[] = "orvanel:vktl";
/// The prefix of the service's classes in the namespace registry.
inline constexpr char kServicePrefix[] = "PrintService";

const QString *asString(const PrintService_Value &value);
std::shared_ptr<PrintService_PropDict> asDict(const PrintService_Value &value);
std::shared_ptr<PrintService_PropArray> asArray(const PrintService_Value &value);
std::shared_ptr<PrintService_PropKeyValue> asPair(const PrintService_Value &value);

/// Registers the service's namespace prefixes once (xsd, PrintService, SOAPENV,
/// SOAPENC, xsi) in the shared registry.
void registerServiceNamespaces();

/// Typed readings nested in one another at most: the readers recurse once per level
/// of typed values, and a reply holds no more levels of elements than this.
inline constexpr int kMaxTypedDepth = 256;
/// Reads a child element through its xsi:type. Without a type, `fallback` reads it.
/// Nothing when the type names no class of the service or its prefix is unbound, or
/// when it lies more than kMaxTypedDepth typed readings deep.
using ElementReader = std::function<std::optional<PrintService_Value>(xmlNode *)>;
std::optional<PrintService_Value> readTyped(xmlNode *node, const ElementReader &fallback);
/// The class a typed reading of the element picks: nothing when the element has no
/// type (its fallback reads it), an empty name when the type names no class.
std::optional<QString> typedClassOf(const xmlNode *node);
/// Fallback readers for readTyped.
std::optional<PrintService_Value> readStringValue(xmlNode *node);

/// A new empty record of the named class ("PrintService_PropDict"...), or null.
std::shared_ptr<PrintService_Record> makeRecord(const QString &className);
} // namespace printservice

/// Base of every record of the service.
class PrintService_Record : public soap::SoapObject
{
public:
    /// A new record of the class, filled from the element (attributes, then children).
    template <class T> static std::shared_ptr<T> deserializeNode(xmlNode *node)
    {
        auto record = std::make_shared<T>();
        record->deserializeAttributesFromNode(node);
        record->deserializeElementsFromNode(node);
        return record;
    }
    virtual void deserializeAttributesFromNode(xmlNode *) {}
    virtual void deserializeElementsFromNode(xmlNode *) {}

    QString nsPrefix() const { return QStringLiteral("PrintService"); }
    virtual QVariantMap attributes() const { return {}; }

    /// A new element of the name in the document, typed with the class's xsi:type,
    /// holding the record's attributes and elements. The namespaces the type uses
    /// are declared on it unless the document's root declares them.
    xmlNode *xmlNodeForDoc(xmlDoc *doc, const QString &elementName) const;
    virtual void addAttributesToNode(xmlNode *) const {}
    virtual void addElementsToNode(xmlNode *) const {}

protected:
    /// Requests without fields write no elements.
    virtual bool writesElements() const { return true; }
};

/// One key/value pair.
class PrintService_PropKeyValue final : public PrintService_Record
{
public:
    QString className() const override { return QStringLiteral("PrintService_PropKeyValue"); }
    const std::optional<PrintService_Value> &val() const { return m_val; }
    void setVal(std::optional<PrintService_Value> v) { m_val = std::move(v); }
    const std::optional<QString> &key() const { return m_key; }
    void setKey(std::optional<QString> k) { m_key = std::move(k); }

    void deserializeAttributesFromNode(xmlNode *node) override;
    void deserializeElementsFromNode(xmlNode *node) override;
    QVariantMap attributes() const override;
    void addAttributesToNode(xmlNode *node) const override;
    void addElementsToNode(xmlNode *node) const override;

private:
    std::optional<PrintService_Value> m_val;
    std::optional<QString> m_key;
};

/// Shared part of the dictionary and the array: an item list and the attribute d.
class PrintService_PropList : public PrintService_Record
{
public:
    const QList<PrintService_Value> &item() const { return m_item; }
    void addItem(std::optional<PrintService_Value> value)
    {
        if (value)
            m_item.append(std::move(*value));
    }
    const std::optional<qint64> &d() const { return m_d; }
    void setD(std::optional<qint64> d) { m_d = d; }

    void deserializeAttributesFromNode(xmlNode *node) override;
    QVariantMap attributes() const override;
    void addAttributesToNode(xmlNode *node) const override;
    void addElementsToNode(xmlNode *node) const override;

protected:
    /// Room for an item per element child of the node.
    void reserveItemsFor(const xmlNode *node);

    QList<PrintService_Value> m_item;
    std::optional<qint64> m_d;
};

/// A property dictionary: its items are pairs, in reply order.
class PrintService_PropDict final : public PrintService_PropList
{
public:
    QString className() const override { return QStringLiteral("PrintService_PropDict"); }
    void deserializeElementsFromNode(xmlNode *node) override;
    /// What one child element of a dictionary adds to its items, if anything.
    static std::optional<PrintService_Value> readItem(xmlNode *child);
};

/// A property array: strings, dictionaries and arrays, in reply order.
class PrintService_PropArray final : public PrintService_PropList
{
public:
    QString className() const override { return QStringLiteral("PrintService_PropArray"); }
    void deserializeElementsFromNode(xmlNode *node) override;
    /// What one child element of an array adds to its items, if anything.
    static std::optional<PrintService_Value> readItem(xmlNode *child);
};

// Result enumerations: the position of the text in the list, from 1; 0 for a
// missing element or an unlisted text. OK is 1 in all three.
using PrintService_ServiceResult = qint32;
using PrintService_CmsResResult = qint32;
using PrintService_ResourceResult = qint32;
inline constexpr qint32 PrintService_ResultOK = 1;

PrintService_ServiceResult PrintService_ServiceResult_enumFromString(const QString &text);
QString PrintService_ServiceResult_stringFromEnum(PrintService_ServiceResult value);
PrintService_CmsResResult PrintService_CmsResResult_enumFromString(const QString &text);
QString PrintService_CmsResResult_stringFromEnum(PrintService_CmsResResult value);
PrintService_ResourceResult PrintService_ResourceResult_enumFromString(const QString &text);
QString PrintService_ResourceResult_stringFromEnum(PrintService_ResourceResult value);

/// Response records share one reader and writer, driven by the fields each declares.
class PrintService_ResponseRecord : public PrintService_Record
{
public:
    enum class FieldKind { Array, Dict, Status, Result, BResult, NDetail };
    enum class Enumeration { Service, CmsRes, Resource };
    struct Field
    {
        const char *name;
        FieldKind kind;
    };

    void deserializeElementsFromNode(xmlNode *node) override;
    void addElementsToNode(xmlNode *node) const override;

    /// The field read from child elements of the name, or null.
    const Field *fieldNamed(const xmlChar *name) const;
    /// Reads one child element of the response into its field.
    void readField(const Field &field, xmlNode *child);
    /// Sets a property field (a reply read as a stream fills its lists itself).
    void setField(const char *name, std::shared_ptr<PrintService_Record> value);

protected:
    PrintService_ResponseRecord(QList<Field> fields, Enumeration enumeration)
        : m_fields(std::move(fields)), m_enumeration(enumeration)
    {}

    std::shared_ptr<PrintService_PropArray> arrayField(const char *name) const;
    std::shared_ptr<PrintService_PropDict> dictField(const char *name) const;

public:
    // Field accessors. A response class reads and writes only the fields it declares;
    // the others stay empty.
    std::shared_ptr<PrintService_PropArray> arry() const { return arrayField("arry"); }
    void setArry(std::shared_ptr<PrintService_PropArray> v) { setField("arry", std::move(v)); }
    std::shared_ptr<PrintService_PropArray> ary() const { return arrayField("ary"); }
    void setAry(std::shared_ptr<PrintService_PropArray> v) { setField("ary", std::move(v)); }
    std::shared_ptr<PrintService_PropArray> resInfo() const { return arrayField("resInfo"); }
    void setResInfo(std::shared_ptr<PrintService_PropArray> v) { setField("resInfo", std::move(v)); }
    std::shared_ptr<PrintService_PropArray> stdFontList() const { return arrayField("stdFontList"); }
    void setStdFontList(std::shared_ptr<PrintService_PropArray> v) { setField("stdFontList", std::move(v)); }
    std::shared_ptr<PrintService_PropArray> optFontList() const { return arrayField("optFontList"); }
    void setOptFontList(std::shared_ptr<PrintService_PropArray> v) { setField("optFontList", std::move(v)); }
    std::shared_ptr<PrintService_PropDict> dict() const { return dictField("dict"); }
    void setDict(std::shared_ptr<PrintService_PropDict> v) { setField("dict", std::move(v)); }
    qint32 status() const { return m_status; }
    void setStatus(qint32 v) { m_status = v; }
    qint32 result() const { return m_status; }
    void setResult(qint32 v) { m_status = v; }
    const std::optional<bool> &bResult() const { return m_bResult; }
    void setBResult(std::optional<bool> v) { m_bResult = v; }
    const std::optional<double> &nDetail() const { return m_nDetail; }
    void setNDetail(std::optional<double> v) { m_nDetail = v; }

private:
    qint32 enumFromString(const QString &text) const;
    QString stringFromEnum(qint32 value) const;

    QList<Field> m_fields;
    Enumeration m_enumeration;
    // A field read as "nothing" stays present with a null value, as the reply said.
    QHash<QString, std::shared_ptr<PrintService_Record>> m_objects;
    qint32 m_status = 0;
    std::optional<bool> m_bResult;
    std::optional<double> m_nDetail;
};

/// Request records, likewise driven by their declared fields.
class PrintService_RequestRecord : public PrintService_Record
{
public:
    enum class FieldKind { Dict, Text, Number, IotId };
    struct Field
    {
        const char *name;
        FieldKind kind;
    };

    void deserializeElementsFromNode(xmlNode *node) override;
    void addElementsToNode(xmlNode *node) const override;

    std::shared_ptr<PrintService_PropDict> initDict() const { return m_initDict; }
    void setInitDict(std::shared_ptr<PrintService_PropDict> v) { m_initDict = std::move(v); }
    std::shared_ptr<PrintService_PropDict> dict() const { return m_dict; }
    void setDict(std::shared_ptr<PrintService_PropDict> v) { m_dict = std::move(v); }
    const std::optional<QString> &lang() const { return m_lang; }
    void setLang(std::optional<QString> v) { m_lang = std::move(v); }
    const std::optional<QString> &resourceSet() const { return m_resourceSet; }
    void setResourceSet(std::optional<QString> v) { m_resourceSet = std::move(v); }
    const std::optional<QString> &select() const { return m_select; }
    void setSelect(std::optional<QString> v) { m_select = std::move(v); }
    const std::optional<double> &type() const { return m_type; }
    void setType(std::optional<double> v) { m_type = v; }
    quint32 iotId() const { return m_iotId; }
    void setIotId(quint32 v) { m_iotId = v; }

protected:
    explicit PrintService_RequestRecord(QList<Field> fields) : m_fields(std::move(fields)) {}
    bool writesElements() const override { return !m_fields.isEmpty(); }

private:
    QList<Field> m_fields;
    std::shared_ptr<PrintService_PropDict> m_initDict;
    std::shared_ptr<PrintService_PropDict> m_dict;
    std::optional<QString> m_lang;
    std::optional<QString> m_resourceSet;
    std::optional<QString> m_select;
    std::optional<double> m_type;
    quint32 m_iotId = 0;
};

#define LP_PS_RECORD(Name, Base)                                             \
    class Name final : public Base                                           \
    {                                                                        \
    public:                                                                  \
        Name();                                                              \
        QString className() const override { return QStringLiteral(#Name); } \
    };

// Responses.
LP_PS_RECORD(PrintService_getDeviceLinkFileListResponse, PrintService_ResponseRecord)
LP_PS_RECORD(PrintService_getCMYKInputProfileListResponse, PrintService_ResponseRecord)
LP_PS_RECORD(PrintService_getRGBInputProfileListResponse, PrintService_ResponseRecord)
LP_PS_RECORD(PrintService_getOutputProfileListResponse, PrintService_ResponseRecord)
LP_PS_RECORD(PrintService_getFontListResponse, PrintService_ResponseRecord)
LP_PS_RECORD(PrintService_getUserTrcProfileListResponse, PrintService_ResponseRecord)
LP_PS_RECORD(PrintService_getDensityAdjustProfileListResponse, PrintService_ResponseRecord)
LP_PS_RECORD(PrintService_getCalibFileListResponse, PrintService_ResponseRecord)
LP_PS_RECORD(PrintService_GetJobResourceListResponse, PrintService_ResponseRecord)
LP_PS_RECORD(PrintService_getColorSubstListDataResponse, PrintService_ResponseRecord)
LP_PS_RECORD(PrintService_getSpotColorAllInfoListDataResponse, PrintService_ResponseRecord)
LP_PS_RECORD(PrintService_getCmsSpotGetAllListDataResponse, PrintService_ResponseRecord)
LP_PS_RECORD(PrintService_getPrePostDeviceResponse, PrintService_ResponseRecord)
LP_PS_RECORD(PrintService_GetJobFolderListResponse, PrintService_ResponseRecord)
LP_PS_RECORD(PrintService_getFeederInfoListResponse, PrintService_ResponseRecord)
LP_PS_RECORD(PrintService_getStackerInfoListResponse, PrintService_ResponseRecord)

// Requests.
LP_PS_RECORD(PrintService_getDeviceLinkFileList, PrintService_RequestRecord)
LP_PS_RECORD(PrintService_getCMYKInputProfileList, PrintService_RequestRecord)
LP_PS_RECORD(PrintService_getRGBInputProfileList, PrintService_RequestRecord)
LP_PS_RECORD(PrintService_getOutputProfileList, PrintService_RequestRecord)
LP_PS_RECORD(PrintService_getFontList, PrintService_RequestRecord)
LP_PS_RECORD(PrintService_getUserTrcProfileList, PrintService_RequestRecord)
LP_PS_RECORD(PrintService_getDensityAdjustProfileList, PrintService_RequestRecord)
LP_PS_RECORD(PrintService_getCalibFileList, PrintService_RequestRecord)
LP_PS_RECORD(PrintService_GetJobResourceList, PrintService_RequestRecord)
LP_PS_RECORD(PrintService_getColorSubstListData, PrintService_RequestRecord)
LP_PS_RECORD(PrintService_getSpotColorAllInfoListData, PrintService_RequestRecord)
LP_PS_RECORD(PrintService_getCmsSpotGetAllListData, PrintService_RequestRecord)
LP_PS_RECORD(PrintService_getPrePostDeviceList, PrintService_RequestRecord)
LP_PS_RECORD(PrintService_getJobFolderList, PrintService_RequestRecord)
LP_PS_RECORD(PrintService_getFeederInfoList, PrintService_RequestRecord)
LP_PS_RECORD(PrintService_getStackerInfoList, PrintService_RequestRecord)

#undef LP_PS_RECORD

/// The shared envelope writer.
class PrintServiceSoap_envelope
{
public:
    static PrintServiceSoap_envelope &sharedInstance();
    /// A formatted SOAP 1.1 envelope holding each record under its name; "" on failure.
    QString serializedFormUsingHeaderElements(
        const QList<std::pair<QString, std::shared_ptr<PrintService_Record>>> &headerElements,
        const QList<std::pair<QString, std::shared_ptr<PrintService_Record>>> &bodyElements) const;
};
