#pragma once
// The widget side of the host interface: building option controls from the PPD
// and from control descriptions, reading and writing plain controls, menus,
// images and the numbered profile items. The option-control library implements it
// and installs it in the host (PanePlugInMgr::setControlHost); plug-ins reach it
// through PanePlugInHostInterface::controlHost(). Main thread only.

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class QAction;
class QMenu;
class QObject;
class QPixmap;
class QWidget;
class ComOrvanelKV2R4_PluginVKTLUI;

namespace platform {
class Bundle;
}

namespace lobpress::plugins {

class PanePlugInControlHost
{
public:
    /// The option control views among the view's children (through tab widgets).
    virtual QList<ComOrvanelKV2R4_PluginVKTLUI *> getVKTLUIControls(QWidget *view) = 0;
    /// Gives each control its description by its control name; stores it in `output`.
    /// Child controls are looked up in `controlDictionary` too, unless the host
    /// application names a descriptions file of its own.
    virtual bool setupVKTLUIControls(const QList<ComOrvanelKV2R4_PluginVKTLUI *> &controls,
                                     const QVariantMap &controlDictionary, QVariantMap &output,
                                     const platform::Bundle *bundle) = 0;
    /// Fills a plain control with the PPD's choices of the keyword.
    virtual void _buildControl(QWidget *control, const QString &mainKeyword, const QString &title) = 0;
    virtual QVariant getValueFromControl(QWidget *control) = 0;
    virtual void _setValueToControl(QWidget *control, const QVariant &value) = 0;
    virtual QVariant representedObject(QWidget *control, const QString &key) = 0;
    virtual QVariant representedObjectOfMenuItem(QAction *item, const QString &key) = 0;
    virtual void setMenuItem(QAction *item, const QString &mainKeyword, const QString &optionAlias,
                             const QString &optionKeyword) = 0;
    virtual void addMenuItem(QMenu *menu, const QString &mainKeyword, const QString &optionAlias,
                             const QString &optionKeyword) = 0;
    virtual QPixmap imageWithName(const QString &name, const platform::Bundle *bundle) = 0;
    virtual void delayedAction(QWidget *control) = 0;
    virtual void setHidden(bool hidden, const QList<QWidget *> &controls) = 0;
    virtual void setEnabled(bool enabled, const QList<QWidget *> &dependentControls) = 0;
    /// Appends the numbered profile items after the popup's last number up to `lastNo`.
    virtual void _addProfileItem(const QString &mainKeyword, QObject *popup, int lastNo, const QString &optionPattern,
                                 const platform::Bundle *bundle) = 0;

protected:
    ~PanePlugInControlHost() = default;
};

} // namespace lobpress::plugins
