/*
 * Builds option controls as child widgets and stacks them in one column. The constructor takes the
 * names it is given or, if there are none, those from topLevelNames(), so that a control listed as
 * another's child does not also get a row of its own. relayout() then sets the positions and the
 * total height.
 */
#include "tests/optionsui/gallery/OptionGallery.h"

#include "Lobpress/options/ControlDescription.h"
#include "Lobpress/options/ui/ComOrvanelKV2R4_PluginVKTLUI.h"

#include <QSet>

namespace {
constexpr int kGap = 8;
constexpr int kMargin = 8;
} // namespace

OptionGallery::OptionGallery(const platform::Bundle *bundle, const QVariantMap &descriptions, QStringList names,
                             int width, QWidget *parent)
    : QWidget(parent)
{
    if (names.isEmpty())
        names = topLevelNames(descriptions);
    resize(width, 0);
    for (const QString &name : std::as_const(names)) {
        auto *control = new ComOrvanelKV2R4_PluginVKTLUI(this);
        control->setObjectName(name);
        control->setGeometry(kMargin, 0, width - 2 * kMargin, 72);
        control->setControlDescriptions(descriptions);
        control->setControlDictionary(descriptions.value(name).toMap(), bundle);
        control->updateControl();
        m_controls << control;
    }
    relayout();
}

void OptionGallery::relayout()
{
    int y = kMargin;
    for (ComOrvanelKV2R4_PluginVKTLUI *control : std::as_const(m_controls)) {
        control->move(kMargin, y);
        // With reported heights of 30 and 50, the controls land at y = 8 and 46, y ends at 104 and
        // the gallery becomes 112 high.
        y += control->getControlHeight() + kGap;
    }
    resize(width(), y + kMargin);
}

QStringList OptionGallery::topLevelNames(const QVariantMap &descriptions)
{
    QSet<QString> children;
    for (const QVariant &entry : descriptions)
        for (const QString &child : ControlDescription(entry.toMap()).otherControls())
            children.insert(child);
    QStringList names;
    for (auto it = descriptions.cbegin(); it != descriptions.cend(); ++it) {
        // An entry that is not a map cannot describe a control, so it gets no name here.
        if (!children.contains(it.key()) && it->typeId() == QMetaType::QVariantMap)
            names << it.key();
    }
    return names;
}
