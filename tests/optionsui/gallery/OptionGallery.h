#pragma once
// A column of option controls built from a pane's control descriptions: one view
// per named description, stacked by the heights the controls report. The gallery
// program shows it; the render test grabs each control from it.

#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

class ComOrvanelKV2R4_PluginVKTLUI;
namespace platform {
class Bundle;
}

class OptionGallery : public QWidget
{
public:
    /// Builds the named controls (every top-level description when `names` is empty).
    OptionGallery(const platform::Bundle *bundle, const QVariantMap &descriptions, QStringList names, int width,
                  QWidget *parent = nullptr);

    QList<ComOrvanelKV2R4_PluginVKTLUI *> controls() const { return m_controls; }
    /// Stacks the controls again (after a font change, for instance).
    void relayout();

    /// The descriptions that no other description lists as its child, by name.
    static QStringList topLevelNames(const QVariantMap &descriptions);

private:
    QList<ComOrvanelKV2R4_PluginVKTLUI *> m_controls;
};
