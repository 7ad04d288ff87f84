/*
 * Builds real option controls for the tests and records what they post. The constructor reads the
 * descriptions from one test bundle and subscribes to a centre that belongs to the fixture alone;
 * build() then ties a control to that centre, hands it the descriptions and a dictionary, updates
 * it and shows it. What the control posts lands in posted, in order, so a test clears that queue
 * before the step it wants to observe. dict() and choices() write descriptions that the bundle
 * does not hold.
 */
#pragma once
// Option controls built from the gallery pane's descriptions (or from inline ones),
// with their notifications recorded on a private centre.

#include "Lobpress/options/ControlDescription.h"
#include "Lobpress/options/ui/ComOrvanelKV2R4_PluginVKTLUI.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "TestEnvironment.h"

#include <QString>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

class OptionControlTest : public ::testing::Test
{
protected:
    static constexpr int kWidth = 400;

    OptionControlTest()
        : language("LOBPRESS_LANGUAGE", "en"),
          pane(QStringLiteral(LOBPRESS_TEST_DATA_DIR "/Gallery.plugin")),
          descriptions(readControlDescriptions(&pane))
    {
        center.addObserver(this, QString(), nullptr, [this](const platform::Notification &n) { posted.push_back(n); });
    }

    /// A built control of the named gallery description (or of `dictionary`).
    ComOrvanelKV2R4_PluginVKTLUI &build(const QString &name, const QVariantMap &dictionary = {}, int width = kWidth,
                                        const QString &paneName = QString())
    {
        auto control = std::make_unique<ComOrvanelKV2R4_PluginVKTLUI>();
        control->resize(width, 72);
        // The centre has to be set before updateControl(), because the build itself announces the
        // default value.
        control->setNotificationCenter(&center);
        control->setControlDescriptions(descriptions);
        control->setControlDictionary(dictionary.isEmpty() ? descriptions.value(name).toMap() : dictionary, &pane);
        control->updateControl(paneName);
        control->show();
        controls.push_back(std::move(control));
        return *controls.back();
    }

    /// Names of the notifications posted since the last clear.
    QStringList postedNames() const
    {
        QStringList names;
        for (const auto &n : posted)
            names << n.name;
        return names;
    }

    // The order of these members matters. The language is set before the bundle is opened, and the
    // bundle exists when the descriptions are read from it. The controls come last, so they are
    // destroyed first, while centre and bundle still live.
    testenv::ScopedEnv language;
    platform::Bundle pane;
    QVariantMap descriptions;
    platform::NotificationCenter center;
    std::deque<platform::Notification> posted;
    // Held by pointer, so a reference from build() stays valid when a test builds more controls.
    std::deque<std::unique_ptr<ComOrvanelKV2R4_PluginVKTLUI>> controls;
};

/// Shorthand for inline descriptions.
inline QVariantMap dict(std::initializer_list<std::pair<QString, QVariant>> entries)
{
    QVariantMap result;
    for (const auto &[key, value] : entries)
        result.insert(key, value);
    return result;
}

/// Choices from value/text pairs.
inline QVariantList choices(std::initializer_list<std::pair<const char *, const char *>> entries)
{
    QVariantList list;
    for (const auto &[value, text] : entries)
        list << QVariantMap{{QStringLiteral("choice"), QString::fromUtf8(value)},
                            {QStringLiteral("text"), QString::fromUtf8(text)}};
    return list;
}
