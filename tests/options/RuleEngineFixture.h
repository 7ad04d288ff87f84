#pragma once
// A rule engine wired to its own notification centre, scripted alerts, a
// translation table, a fixed clock and a switchable "network data" flag, with
// helpers to build and register scripted controls.

#include "Lobpress/options/VKTLMgr.h"
#include "platform/Alert.h"
#include "platform/NotificationCenter.h"
#include "tests/options/ScriptedControl.h"

#include <QDateTime>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

/// Readable failure output.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

class RuleEngineTest : public ::testing::Test
{
protected:
    RuleEngineTest()
    {
        VKTLMgr::Environment env;
        env.notificationCenter = &center;
        env.alertPresenter = &alerts;
        env.translate = [this](const QString &key) { return translations.value(key, key); };
        env.clock = [this] { return now; };
        env.isInitializedNetworkData = [this] { return networkReady; };
        mgr = std::make_unique<VKTLMgr>(env);
        center.addObserver(this, QString(), nullptr, [this](const platform::Notification &n) {
            posted << n.name;
            if (n.name.startsWith(QLatin1String("ValueChangFinished_")))
                finished << n.name.mid(19) + QLatin1Char('/') + n.userInfo.value("isCollectiveChange").toString();
        });
    }

    /// A control registered with the engine, its value already accepted.
    ScriptedControl &add(const QString &keyword, const QString &name, const QString &value,
                         const QMap<QString, QString> &texts = {})
    {
        auto control = std::make_unique<ScriptedControl>(keyword, name, value, &center);
        control->optionTexts = texts;
        control->settled();
        ScriptedControl &ref = *control;
        controls.push_back(std::move(control));
        mgr->addControl(&ref);
        return ref;
    }

    /// The user picks a value: the control's notification with the new value.
    void change(const QString &keyword, const QString &value)
    {
        center.post(keyword, nullptr, {{QStringLiteral("Paramater"), value}});
    }

    QStringList alertTexts() const
    {
        QStringList texts;
        for (const auto &request : alerts.requests())
            texts << request.messageText;
        return texts;
    }

    void clearRecords()
    {
        posted.clear();
        finished.clear();
        alerts.clear();
    }

    platform::NotificationCenter center;
    platform::ScriptedAlertPresenter alerts;
    QMap<QString, QString> translations;
    QDateTime now{QDate(2026, 12, 17), QTime(5, 6, 7)};
    bool networkReady = true;
    QStringList posted;
    QStringList finished; ///< "Keyword/isCollectiveChange" of every finish notification
    std::deque<std::unique_ptr<ScriptedControl>> controls;
    std::unique_ptr<VKTLMgr> mgr;
};

/// Shorthand for rule dictionaries.
inline QVariantMap map(std::initializer_list<std::pair<QString, QVariant>> entries)
{
    QVariantMap result;
    for (const auto &[key, value] : entries)
        result.insert(key, value);
    return result;
}
