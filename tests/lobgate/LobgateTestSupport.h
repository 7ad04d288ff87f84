#pragma once
// What the launcher's tests share: a launcher bundle of the test's own (Info.plist,
// iotTypes.plist and the product applications it names, each present or not), a
// private user-defaults folder per test, and the launcher variant switched on for
// the test's scope.

#include "Common/BuildVariant.h"
#include "Common/DestinationInfo.h"
#include "Lobgate/core/LauncherPolicy.h"
#include "Common/AppPreference.h"
#include "platform/Bundle.h"
#include "platform/Plist.h"
#include "platform/UserDefaults.h"
#include "platform/script/ScriptCompiler.h"
#include "platform/script/ScriptRunner.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace lobgatetest {

/// One product of a fixture bundle.
struct Product
{
    QString key; ///< "type:subtype"
    QString iotName;
    QString matchPrefix;
    QString matchProduct;
    bool applicationPresent = true;
};

/// The two products the launcher ships, both installed.
inline QList<Product> shippedProducts()
{
    return {{QStringLiteral("4:1"), QStringLiteral("Tessaro 1200/2200 Press"), QStringLiteral("00001"),
             QStringLiteral("Tessaro 1200")},
            {QStringLiteral("4:2"), QStringLiteral("Tessaro 60/160 Press"), QStringLiteral("00002"),
             QStringLiteral("Tessaro 60")}};
}

/// A product application: a bundle folder with an Info.plist naming its identifier.
inline void writeProductApplication(const QString &path, const QString &identifier)
{
    QDir().mkpath(path + QStringLiteral("/Contents/MacOS"));
    platform::plist::writeFile(path + QStringLiteral("/Contents/Info.plist"),
                               QVariantMap{{QStringLiteral("CFBundleIdentifier"), identifier},
                                           {QStringLiteral("CFBundleExecutable"), QStringLiteral("Lobpress")},
                                           {QStringLiteral("CFBundleName"), QFileInfo(path).completeBaseName()}});
}

/// Writes a launcher bundle named `name` below the test root and answers its path.
/// `extraEntries` go into iotTypes.plist as they are; `info` into Info.plist.
inline QString writeLauncherBundle(const QString &name, const QList<Product> &products, const QVariantMap &info = {},
                                   const QVariantMap &extraEntries = {}, bool withIotTypes = true)
{
    const QString bundle = testenv::freshDirectory(name) + QStringLiteral("/Lobgate.app");
    const QString resources = bundle + QStringLiteral("/Contents/Resources");
    QDir().mkpath(resources);
    QVariantMap infoPlist{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.orvanel.Lobgate.test.") + name},
                          {QStringLiteral("CFBundleName"), QStringLiteral("Lobgate")},
                          {QStringLiteral("CFBundleExecutable"), QStringLiteral("Lobgate")},
                          {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")},
                          {QStringLiteral("OVBuildVersion"), QStringLiteral("7")}};
    for (auto it = info.cbegin(); it != info.cend(); ++it)
        infoPlist.insert(it.key(), it.value());
    platform::plist::writeFile(bundle + QStringLiteral("/Contents/Info.plist"), infoPlist);
    QVariantMap iotTypes = extraEntries;
    for (const Product &product : products) {
        iotTypes.insert(product.key, QVariantMap{{QStringLiteral("iotName"), product.iotName},
                                                 {QStringLiteral("matchPrefix"), product.matchPrefix},
                                                 {QStringLiteral("matchProduct"), product.matchProduct},
                                                 {QStringLiteral("ppdFileName"), product.matchPrefix + ".ppd"}});
        if (product.applicationPresent)
            writeProductApplication(resources + QStringLiteral("/OV Lobsuite for ") + product.matchProduct + ".app",
                                    QStringLiteral("com.orvanel.Lobsuite.test.") + product.matchPrefix);
    }
    if (withIotTypes)
        platform::plist::writeFile(resources + QStringLiteral("/iotTypes.plist"), iotTypes);
    return bundle;
}

/// For one test: `bundle` is the main bundle, user defaults start empty in a folder
/// of their own, nothing is the current destination, and the launcher variant is on
/// (its product code from `productCode`).
class LauncherScope
{
public:
    explicit LauncherScope(const QString &bundle, std::function<QString()> productCode = {})
        : m_defaults("LOBPRESS_DEFAULTS_DIR", testenv::freshDirectory(QStringLiteral("defaults-")
                                                                      + QFileInfo(QFileInfo(bundle).path()).fileName())
                                                  .toUtf8()),
          m_variant(launcher(std::move(productCode)))
    {
        platform::Bundle::setMainBundlePath(bundle);
        platform::UserDefaults::resetStandard();
    }
    ~LauncherScope()
    {
        platform::Bundle::setMainBundlePath(QString());
        platform::UserDefaults::resetStandard();
    }

    static BuildVariant launcher(std::function<QString()> productCode)
    {
        BuildVariant variant;
        variant.policy = lobgate::launcherPolicy();
        variant.selectedProductCode = std::move(productCode);
        return variant;
    }

private:
    testenv::ScopedEnv m_defaults;
    ScopedBuildVariant m_variant;
};

/// An HTTP destination of a product.
inline DestinationInfoPtr httpDestination(const QString &name, const QString &zone, const QString &product,
                                          const QString &object)
{
    DestinationInfoPtr info = DestinationInfo::create();
    info->setHttpDestinationName(name);
    info->setNbpZone(zone);
    info->setNbpType(DestinationInfo::kHttpType);
    info->setNbpProduct(product);
    info->setNbpObject(object);
    info->setIotType(4);
    info->setIotSubType(product == QStringLiteral("00002") ? 2 : 1);
    return info;
}

/// What an open script asks for, as the platform's script runner reads it.
struct OpenRequest
{
    QString application;
    QStringList paths;
};

/// Compiles and runs the script against a recorder; nullopt when the runner refuses
/// it or it sends anything but one "open".
inline std::optional<OpenRequest> readOpenScript(const QString &text)
{
    struct Recorder : platform::script::ScriptTarget
    {
        QList<platform::script::ApplicationCommand> commands;
        std::optional<QString> send(const platform::script::ApplicationCommand &command) override
        {
            commands.append(command);
            return std::nullopt;
        }
    } recorder;
    const auto compiled = platform::script::compileScript(text);
    if (!std::holds_alternative<platform::script::CompiledScript>(compiled))
        return std::nullopt;
    if (platform::script::runScript(std::get<platform::script::CompiledScript>(compiled), {}, recorder))
        return std::nullopt;
    if (recorder.commands.size() != 1 || recorder.commands.front().command != QStringLiteral("open")
        || !recorder.commands.front().documents)
        return std::nullopt;
    return OpenRequest{recorder.commands.front().application, *recorder.commands.front().documents};
}

/// The destination name in the hand-off file an open script names first (its last
/// field); a text in parentheses says what was missing.
inline QString handedOverDestinationName(const QString &scriptText)
{
    const auto script = readOpenScript(scriptText);
    if (!script || script->paths.isEmpty())
        return QStringLiteral("(no script)");
    QFile handOff(script->paths.first());
    if (!handOff.open(QIODevice::ReadOnly))
        return QStringLiteral("(no hand-off file)");
    return QString::fromUtf8(handOff.readAll()).section(u'\t', -1);
}

} // namespace lobgatetest
