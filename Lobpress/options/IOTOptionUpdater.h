#pragma once
// Adapts option popups to the printer's devices: drops the staple, punch, fold and
// crease positions the connected finishers cannot make (hiding a popup with none
// left) and builds the output-tray and paper-tray item lists from the trays the
// printer reports. The pane plug-ins call it with the device information they got
// from the server; it keeps no state.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

/// A popup item as the controls take it: [display text, option value].
using PopupPair = QStringList;
using PopupPairs = QList<PopupPair>;

/// What the mapping needs from an option popup control. The option control view
/// implements it; tests may script it.
class PopupItemsControl
{
public:
    virtual ~PopupItemsControl() = default;
    virtual QString getStringValue() const = 0;
    virtual void setStringValue(const QString &value) = 0;
    virtual void setDefault() = 0;
    virtual void setHidden(bool hidden) = 0;
    /// Replaces the items by the pairs (display texts localized by the control).
    virtual void setPopupButtonArray(const PopupPairs &pairs) = 0;
    /// Rebuilds the items from the control's own choices without these values.
    virtual void removePopupButtonArray(const QStringList &values) = 0;
    /// Takes the value the option window restores for this control, if any.
    virtual bool updateWithPrintOption() = 0;
};

class IOTOptionUpdater
{
public:
    IOTOptionUpdater() = delete;

    /// Capability name -> "true"; a capability counts only when its text is exactly "true".
    static bool isEnableWithDict(const QVariantMap &device, const QStringList &keys);
    static bool hasStapleForRNFMWithDevice(const QVariantMap &device);
    static bool isFoldForRNFM(const QVariantMap &device);

    /// Keeps the positions some present capability allows; hides the popup when
    /// none is present. Answers whether the popup stays usable.
    static bool updatePopupButtonComponent(PopupItemsControl *control, const QVariantMap &device,
                                           const QList<QStringList> &keyDevices, const QList<QStringList> &keyOptions);
    /// Removes the values from the popup and puts its value back (or its default).
    static void updatePopupButtonComponent(PopupItemsControl *control, const QStringList &removeItems);

    /// Output-tray items from the printer's destination entries (first element: type).
    static void getOutputTrayArray(PopupPairs &output, const QVariantList &input);
    /// Paper-tray items: pre-keys, tray 1 unless reported, the reported trays, suffix keys.
    static void getInputSlotArray(PopupPairs &output, const QVariantList &input, const QStringList &preKey,
                                  const QStringList &suffKey, bool isInputSlot, bool hasTrayInterposer);
    static void getInputSlotArray(PopupPairs &output, const QVariantList &input, const QStringList &preKey,
                                  const QStringList &suffKey, bool hasTrayInterposer);
    /// Replaces a tray popup's items, keeping (or restoring) its value.
    static void updateInputSlotVKTLUI(PopupItemsControl *control, const PopupPairs &pairs);

    /// First -> second of every two-element array (later pairs win).
    static QVariantMap convertArrayToDict(const QVariantList &pairs);
    static bool isDocumentfinishing(const PopupPairs &pairs);

    static void getOutputTrayDict(QMap<QString, PopupPair> &dict);
    static void getDstTypeMap(QMap<QString, QString> &map);
    static void getInputSlotDict(QMap<QString, PopupPair> &dict, bool isInputSlot, bool hasTrayInterposer);
    static void getStapleOptionsWithKeyDevices(QList<QStringList> &keyDevices, QList<QStringList> &keyOptions);
    static void getPunchOptionsWithKeyDevices(QList<QStringList> &keyDevices, QList<QStringList> &keyOptions);
    static void getFoldOptionsWithKeyDevices(QList<QStringList> &keyDevices, QList<QStringList> &keyOptions);
    static void getCreaseModeOptionsWithKeyDevices(QList<QStringList> &keyDevices, QList<QStringList> &keyOptions);
};
