#pragma once
// File-type detection from a file's first bytes. The types, their numbers and
// names come from the description plists FileType_<name>.plist in the main
// bundle's resources; each names the signature test that recognises the type.
// Adding a type means adding a plist and, for a new signature, one test here.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <mutex>
#include <optional>

class AppFileType
{
public:
    /// How many leading bytes the signature tests see.
    static constexpr qsizetype kSignatureLength = 256;

    /// A signature test: whether the leading bytes are of the type. A null array
    /// (no data at all) logs "### # Is<Name> data is nil" and answers false.
    using SignatureTest = bool (*)(const QByteArray &data);

    static AppFileType &sharedInstance();

    /// Loads every FileType_*.plist of the main bundle's resources, in file-name
    /// order. A description without a "FileTypeInfo" dictionary holding an integer
    /// "FileType" and a "FileTypeString" is skipped (and logged); the others load.
    /// Loading again replaces the table.
    void loadFileTypePlugIns();
    /// The same from another folder (tests, tools).
    void loadFileTypePlugIns(const QString &resourceFolder);

    /// The type number of the file at the path; 0 when unknown or unreadable.
    int fileTypeFromPath(const QString &path) const;
    /// The type number of leading bytes; 0 when no test accepts them.
    int fileTypeFromData(const QByteArray &data) const;
    /// The type's FileTypeString, or the localized "Unknown".
    QString stringFromFileType(int fileType) const;
    /// Whether the option is offered for files of the type (type 0: always).
    bool isEnable(const QString &option, int fileType);

    /// The whole description plist of the type; nullopt when it cannot be read.
    std::optional<QVariantMap> dictionaryWithFileType(int fileType) const;
    /// The loaded "FileTypeInfo" dictionaries, in loading order.
    QVariantList fileTypeInfoArray() const;

    /// The test named by a FileTypeString ("JPEG" -> IsJPEG); null when none.
    static SignatureTest signatureTest(const QString &name);

    static bool IsJPEG(const QByteArray &data);
    static bool IsSunRaster(const QByteArray &data);
    static bool IsTIFF(const QByteArray &data);
    static bool IsBMP(const QByteArray &data);
    static bool IsPNG(const QByteArray &data);
    static bool IsPDF(const QByteArray &data);
    static bool IsPS(const QByteArray &data);
    static bool IsEPS(const QByteArray &data);
    static bool IsXWD(const QByteArray &data);

private:
    AppFileType() = default;

    mutable std::mutex m_mutex; // the table is loaded on the main thread, read anywhere
    QString m_resourceFolder;
    QVariantList m_fileTypeInfoArray;
    QVariantMap m_dictionaryByFileType;
    int m_lastFileType = 0;
};
