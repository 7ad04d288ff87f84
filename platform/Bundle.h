#pragma once
// Application bundles: a directory X.app/Contents/{Info.plist, MacOS/<exe>,
// Resources/, PlugIns/}. The running program finds its bundle from /proc/self/exe
// (or from LOBPRESS_MAIN_BUNDLE, which tests and tools set).

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>

namespace platform {

class Bundle
{
public:
    /// The bundle at the path (the X.app folder). Invalid when it has no Contents/.
    explicit Bundle(const QString &bundlePath);
    ~Bundle();
    Bundle(const Bundle &) = delete;
    Bundle &operator=(const Bundle &) = delete;

    /// The running program's bundle. Never null; it may be invalid when the program
    /// does not run from a bundle.
    static Bundle &main();
    /// Points main() at another bundle (tests, tools). Empty path: back to the default.
    static void setMainBundlePath(const QString &bundlePath);

    bool isValid() const;
    QString bundlePath() const;         ///< .../X.app
    QString contentsPath() const;       ///< .../X.app/Contents
    QString resourcePath() const;       ///< .../Contents/Resources
    QString builtInPlugInsPath() const; ///< .../Contents/PlugIns
    QString executablePath() const;     ///< .../Contents/MacOS/<CFBundleExecutable>

    QVariantMap infoDictionary() const;
    QVariant objectForInfoDictionaryKey(const QString &key) const;
    QString bundleIdentifier() const; ///< CFBundleIdentifier

    /// Resource lookup in Resources/ (then Resources/<lang>.lproj/). `type` is the
    /// extension without dot, may be empty when `name` has it. Empty when missing.
    QString pathForResource(const QString &name, const QString &type, const QString &subdirectory = QString()) const;
    /// Every resource of the type in Resources/ (or its subdirectory), sorted by name.
    QStringList pathsForResourcesOfType(const QString &type, const QString &subdirectory = QString()) const;

    /// The localized text of `key` in the strings table `table` ("Localizable" when
    /// empty) of the preferred localization. A missing entry answers `value` when it
    /// is non-empty, else the key itself.
    QString localizedString(const QString &key, const QString &value = QString(),
                            const QString &table = QString()) const;

    /// The localization in use ("English" / "en" folder names alike); from
    /// LOBPRESS_LANGUAGE, else the locale, else the development region.
    QString preferredLocalization() const;

    /// Path of an image resource by name (png, then svg, then tiff), empty when missing.
    QString pathForImageResource(const QString &name) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

/// Parses a .strings file (the old-style "key" = "value"; form, UTF-8 or UTF-16 with
/// a byte-order mark, comments allowed). Malformed input yields what parsed before it.
QVariantMap parseStringsTable(const QByteArray &data);

} // namespace platform
