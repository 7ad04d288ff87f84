#pragma once
// The host's operations on the panes' widgets: finding and setting up their option
// control views, filling plain controls from the PPD, reading and writing plain
// controls as option values, menus, images and numbered profile items.
//
// The plain controls, as the panes make them:
//   popup      QComboBox; an item's represented object is its Qt::UserRole data
//   slider     QSlider; represented object in the "representedObject" property
//   check box  a checkable QAbstractButton; represented object likewise
//   secure     VKTLSecureTextField, or a QLineEdit in password echo mode
//   text       QLineEdit (its formatter, when attached, holds the value)
//   matrix     a QWidget holding a QButtonGroup (as a direct child); each button's
//              represented object in its "representedObject" property
// Main thread only.

#include "Lobpress/plugins/PanePlugInControlHost.h"

namespace lobpress::plugins {

class PanePlugInMgr;

class PanePlugInControls : public PanePlugInControlHost
{
public:
    /// The host whose PPD fills the controls (not owned).
    explicit PanePlugInControls(PanePlugInMgr &host);
    virtual ~PanePlugInControls() = default;

    /// Makes the application's host use it; once, at start.
    static void installInSharedHost();

    QList<ComOrvanelKV2R4_PluginVKTLUI *> getVKTLUIControls(QWidget *view) override;
    bool setupVKTLUIControls(const QList<ComOrvanelKV2R4_PluginVKTLUI *> &controls,
                             const QVariantMap &controlDictionary, QVariantMap &output,
                             const platform::Bundle *bundle) override;
    void _buildControl(QWidget *control, const QString &mainKeyword, const QString &title) override;
    QVariant getValueFromControl(QWidget *control) override;
    void _setValueToControl(QWidget *control, const QVariant &value) override;
    QVariant representedObject(QWidget *control, const QString &key) override;
    QVariant representedObjectOfMenuItem(QAction *item, const QString &key) override;
    void setMenuItem(QAction *item, const QString &mainKeyword, const QString &optionAlias,
                     const QString &optionKeyword) override;
    void addMenuItem(QMenu *menu, const QString &mainKeyword, const QString &optionAlias,
                     const QString &optionKeyword) override;
    QPixmap imageWithName(const QString &name, const platform::Bundle *bundle) override;
    void delayedAction(QWidget *control) override;
    void setHidden(bool hidden, const QList<QWidget *> &controls) override;
    void setEnabled(bool enabled, const QList<QWidget *> &dependentControls) override;
    void _addProfileItem(const QString &mainKeyword, QObject *popup, int lastNo, const QString &optionPattern,
                         const platform::Bundle *bundle) override;

private:
    PanePlugInMgr &m_host;
};

} // namespace lobpress::plugins
