// The rule engine with real option controls: a user's change in a widget reaches
// the engine by its notification, and the engine's conditions, cooperation and
// hiding change the other widgets.

#include "OptionControlFixture.h"

#include "Lobpress/options/VKTLMgr.h"
#include "platform/Alert.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTest>

namespace {

class RulesWithControls : public OptionControlTest
{
protected:
    RulesWithControls()
    {
        VKTLMgr::Environment env;
        env.notificationCenter = &center;
        env.alertPresenter = &alerts;
        env.isInitializedNetworkData = [] { return true; };
        mgr = std::make_unique<VKTLMgr>(env);
    }

    ComOrvanelKV2R4_PluginVKTLUI &add(const QVariantMap &description)
    {
        ComOrvanelKV2R4_PluginVKTLUI &c = build(QString(), description);
        c.updateOldValue();
        mgr->addControl(&c);
        return c;
    }

    /// The user picks the popup's item with the text, by keyboard.
    static void pick(QComboBox *popup, const QString &text)
    {
        popup->setFocus();
        const int target = popup->findText(text);
        ASSERT_GE(target, 0) << text.toStdString();
        while (popup->currentIndex() != target)
            QTest::keyClick(popup, popup->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    }

    platform::ScriptedAlertPresenter alerts;
    std::unique_ptr<VKTLMgr> mgr;
};

const QVariantMap kDuplex = dict({
    {QStringLiteral("mainKeyword"), QStringLiteral("Duplex")},
    {QStringLiteral("control_type"), QStringLiteral("PopupButton")},
    {QStringLiteral("text"), QStringLiteral("Duplex")},
    {QStringLiteral("default"), QStringLiteral("None")},
    {QStringLiteral("choices"), choices({{"None", "Off"}, {"DuplexTumble", "Short edge"}})},
    {QStringLiteral("condition"),
     dict({{QStringLiteral("None"), dict({{QStringLiteral("OVBinding"), false}})},
           {QStringLiteral("DuplexTumble"), dict({{QStringLiteral("OVBinding"), true}})}})},
    {QStringLiteral("cooperation"),
     dict({{QStringLiteral("DuplexTumble"), dict({{QStringLiteral("OVBinding"), QStringLiteral("Short")}})}})},
    {QStringLiteral("hide"), dict({{QStringLiteral("DuplexTumble"), dict({{QStringLiteral("OVBooklet"), true}})},
                                   {QStringLiteral("None"), dict({{QStringLiteral("OVBooklet"), false}})}})},
});

const QVariantMap kBinding = dict({
    {QStringLiteral("mainKeyword"), QStringLiteral("OVBinding")},
    {QStringLiteral("control_type"), QStringLiteral("PopupButton")},
    {QStringLiteral("text"), QStringLiteral("Binding")},
    {QStringLiteral("default"), QStringLiteral("Long")},
    {QStringLiteral("choices"), choices({{"Long", "Long edge"}, {"Short", "Short edge"}})},
});

const QVariantMap kBooklet = dict({
    {QStringLiteral("mainKeyword"), QStringLiteral("OVBooklet")},
    {QStringLiteral("control_type"), QStringLiteral("CheckBox")},
    {QStringLiteral("text"), QStringLiteral("Booklet")},
    {QStringLiteral("defchoice"), QStringLiteral("False")},
    {QStringLiteral("default"), QStringLiteral("False")},
    {QStringLiteral("choices"), choices({{"True", "Booklet"}, {"False", "No booklet"}})},
});

TEST_F(RulesWithControls, UsersChoiceReachesTheEngineWhichChangesTheOtherWidgets)
{
    ComOrvanelKV2R4_PluginVKTLUI &duplex = add(kDuplex);
    ComOrvanelKV2R4_PluginVKTLUI &binding = add(kBinding);
    ComOrvanelKV2R4_PluginVKTLUI &booklet = add(kBooklet);
    mgr->setDefaults();
    EXPECT_FALSE(binding.isEnabled()) << "the condition of Duplex None disables binding";
    EXPECT_FALSE(booklet.isHidden());

    pick(duplex.popupButton(), QStringLiteral("Short edge"));
    EXPECT_EQ(mgr->getStringValue(QStringLiteral("Duplex")), QStringLiteral("DuplexTumble"));
    EXPECT_TRUE(binding.isEnabled());
    EXPECT_EQ(binding.popupButton()->currentText(), QStringLiteral("Short edge")) << "cooperation";
    EXPECT_EQ(binding.getStringValue(), QStringLiteral("Short"));
    EXPECT_TRUE(booklet.isHidden());
    EXPECT_EQ(duplex.getOldValue(), QStringLiteral("DuplexTumble")) << "the engine accepted the change";

    pick(duplex.popupButton(), QStringLiteral("Off"));
    EXPECT_FALSE(binding.isEnabled());
    EXPECT_FALSE(booklet.isHidden());
    EXPECT_TRUE(alerts.requests().empty());
}

TEST_F(RulesWithControls, EngineSettingsShowInTheWidgets)
{
    add(kDuplex);
    ComOrvanelKV2R4_PluginVKTLUI &binding = add(kBinding);
    ComOrvanelKV2R4_PluginVKTLUI &booklet = add(kBooklet);
    mgr->setSettings({{QStringLiteral("OVBooklet"), QStringLiteral("True")},
                      {QStringLiteral("OVBinding"), QStringLiteral("Short")}});
    EXPECT_TRUE(booklet.checkbox()->isChecked());
    EXPECT_EQ(binding.popupButton()->currentText(), QStringLiteral("Short edge"));
    const QVariantMap all = mgr->getAllValueDictionary();
    EXPECT_EQ(all.value(QStringLiteral("OVBooklet")).toString(), QStringLiteral("True"));
    EXPECT_EQ(all.value(QStringLiteral("Duplex")).toString(), QStringLiteral("None"));
}

TEST_F(RulesWithControls, ConditionOnChoicesEnablesPopupItems)
{
    QVariantMap duplex = kDuplex;
    duplex.insert(QStringLiteral("condition"),
                  dict({{QStringLiteral("DuplexTumble"),
                         dict({{QStringLiteral("OVBinding"), dict({{QStringLiteral("Short"), true}})}})}}));
    duplex.remove(QStringLiteral("cooperation"));
    ComOrvanelKV2R4_PluginVKTLUI &d = add(duplex);
    ComOrvanelKV2R4_PluginVKTLUI &binding = add(kBinding);
    mgr->setDefaults();
    pick(d.popupButton(), QStringLiteral("Short edge"));
    EXPECT_EQ(binding.getStringValue(), QStringLiteral("Short")) << "the disabled Long item gave way";
    EXPECT_EQ(mgr->getStringValue(QStringLiteral("OVBinding")), QStringLiteral("Short"));
}

TEST_F(RulesWithControls, ChildControlsAreRegisteredWithTheirParent)
{
    ComOrvanelKV2R4_PluginVKTLUI &finisher = build(QStringLiteral("Finisher"));
    mgr->addControl(&finisher);
    const auto &registry = mgr->getControlsDictionary();
    for (const char *keyword : {"OVFinisher", "OVFinisherStaple", "OVFinisherSide", "OVFinisherFold"})
        EXPECT_TRUE(registry.contains(QLatin1String(keyword))) << keyword;
    mgr->setStringValue(QStringLiteral("OVFinisherFold"), QStringLiteral("Saddle"));
    EXPECT_EQ(finisher.getChildVKTLUI(QStringLiteral("OVFinisherFold"))->getSelectedOptionText(),
              QStringLiteral("IDS_SADDLE"));
}

} // namespace
