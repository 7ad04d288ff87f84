// The device-capability mapping and the popup-item calls of the host interface:
// the panes hand in their option controls as VKTLControl, the mapping works on the
// popup side of the same objects.
#include "Lobpress/plugins/PanePlugInMgr.h"

namespace lobpress::plugins {

namespace {

// The cast yields null both for a null control and for one that has no popup side, so callers get
// a single "no popup" case. A non-null result points into the same object, and ownership stays
// where it was.
PopupItemsControl *popupOf(VKTLControl *control)
{
    return dynamic_cast<PopupItemsControl *>(control);
}

} // namespace

// The answer depends on the two arguments alone; no control and no host state takes part.
bool PanePlugInMgr::isEnableWithDict(const QVariantMap &device, const QStringList &keys)
{
    return IOTOptionUpdater::isEnableWithDict(device, keys);
}

// The popup side is handed on even when it is null, and the updater's answer goes back unchanged.
bool PanePlugInMgr::updatePopupButtonComponent(VKTLControl *control, const QVariantMap &device,
                                               const QList<QStringList> &keyDevices,
                                               const QList<QStringList> &keyOptions)
{
    return IOTOptionUpdater::updatePopupButtonComponent(popupOf(control), device, keyDevices, keyOptions);
}

// Overload for a plain list of items to remove: no device map is consulted and nothing is reported
// back.
void PanePlugInMgr::updatePopupButtonComponent(VKTLControl *control, const QStringList &removeItems)
{
    IOTOptionUpdater::updatePopupButtonComponent(popupOf(control), removeItems);
}

// Works on the caller's lists only, so it can be called before any control is registered.
void PanePlugInMgr::getOutputTrayArray(PopupPairs &output, const QVariantList &input)
{
    IOTOptionUpdater::getOutputTrayArray(output, input);
}

void PanePlugInMgr::getInputSlotArray(PopupPairs &output, const QVariantList &input, const QStringList &preKey,
                                      const QStringList &suffKey, bool isInputSlot, bool hasTrayInterposer)
{
    IOTOptionUpdater::getInputSlotArray(output, input, preKey, suffKey, isInputSlot, hasTrayInterposer);
}

void PanePlugInMgr::updateInputSlotVKTLUI(VKTLControl *control, const PopupPairs &pairs)
{
    IOTOptionUpdater::updateInputSlotVKTLUI(popupOf(control), pairs);
}

// The two lists have the types that updatePopupButtonComponent() takes as keyDevices and
// keyOptions, so a pane can pass them straight on. The same holds for the punch, fold and crease
// variants below.
void PanePlugInMgr::getStapleOptionsWithKeyDevices(QList<QStringList> &keyDevices, QList<QStringList> &keyOptions)
{
    IOTOptionUpdater::getStapleOptionsWithKeyDevices(keyDevices, keyOptions);
}

void PanePlugInMgr::getPunchOptionsWithKeyDevices(QList<QStringList> &keyDevices, QList<QStringList> &keyOptions)
{
    IOTOptionUpdater::getPunchOptionsWithKeyDevices(keyDevices, keyOptions);
}

void PanePlugInMgr::getFoldOptionsWithKeyDevices(QList<QStringList> &keyDevices, QList<QStringList> &keyOptions)
{
    IOTOptionUpdater::getFoldOptionsWithKeyDevices(keyDevices, keyOptions);
}

void PanePlugInMgr::getCreaseModeOptionsWithKeyDevices(QList<QStringList> &keyDevices, QList<QStringList> &keyOptions)
{
    IOTOptionUpdater::getCreaseModeOptionsWithKeyDevices(keyDevices, keyOptions);
}

void PanePlugInMgr::setPopupButtonArray(VKTLControl *control, const PopupPairs &pairs)
{
    // A control without a popup side is skipped silently; the pane gets no sign that nothing was
    // set.
    if (PopupItemsControl *popup = popupOf(control))
        popup->setPopupButtonArray(pairs);
}

void PanePlugInMgr::removePopupButtonArray(VKTLControl *control, const QStringList &values)
{
    // Same rule as in setPopupButtonArray(): null or non-popup controls are left alone.
    if (PopupItemsControl *popup = popupOf(control))
        popup->removePopupButtonArray(values);
}

} // namespace lobpress::plugins
