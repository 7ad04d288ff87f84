/*
 * Translates between option values and the widgets that show them. _buildControl stores the PPD's
 * keywords on the widget itself, as item data or as a property, and getValueFromControl and
 * _setValueToControl later work from what is stored there, so popups, sliders and matrices can
 * answer only once they have been filled. These three methods find the kind of widget by casts
 * tried in the same order. Option view controls take another path: they are collected from the
 * widget tree, then given their descriptions by name. Apart from the reference to the host, the
 * object keeps no state.
 */
#include "Lobpress/plugins/ui/PanePlugInControls.h"

#include "Common/PasswordScrambler.h"
#include "Common/ui/ControlHelpers.h"
#include "Common/ui/LengthFormatters.h"
#include "Lobpress/options/ControlDescription.h"
#include "Lobpress/options/ui/ComOrvanelKV2R4_PluginVKTLUI.h"
#include "Lobpress/options/ui/VKTLSecureTextField.h"
#include "Lobpress/plugins/PanePlugInMgr.h"
#include "Lobpress/plugins/ProfileNumbering.h"
#include "platform/Bundle.h"
#include "platform/SystemLog.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QSlider>
#include <QScrollArea>
#include <QTabWidget>

#include <algorithm>
#include <optional>

namespace lobpress::plugins {

namespace {

// These keys are the contract between the code that fills a control and the code that reads it. A
// popup entry or menu item holds a single keyword; a slider or button holds the whole keyword
// list.
const QString kOptionKeywordKey = QStringLiteral("optionKeyword");
const QString kOptionKeywordsKey = QStringLiteral("optionKeywords");
const QString kOptionAliasesKey = QStringLiteral("optionAliases");
const QString kMainKeywordKey = QStringLiteral("mainKeyword");
const QString kTitleKey = QStringLiteral("title");
const QString kTrueText = QStringLiteral("True");
const QString kFalseText = QStringLiteral("False");
const QString kNumberPattern = QStringLiteral("%d");
// Check boxes name their off value first and their on value second.
constexpr int kOffEntry = 0;
// Also serves as the size test: a keyword list must be longer than this, so hold at least two
// entries, before either entry is used.
constexpr int kOnEntry = 1;

QVariant representedObjectOf(const QObject *object)
{
    return object->property(kRepresentedObjectProperty);
}

void setRepresentedObject(QObject *object, const QVariant &value)
{
    object->setProperty(kRepresentedObjectProperty, value);
}

// Popup entries, menu items and numbered profile items share this map, so a keyword is read back
// the same way from each of them.
QVariantMap menuItemObject(const QString &mainKeyword, const QString &optionKeyword)
{
    return {{kOptionKeywordKey, optionKeyword}, {kMainKeywordKey, mainKeyword}};
}

// Callers try this last, after the casts to known widget classes, because a matrix is recognised
// only by the group it holds. The control must not be null.
QButtonGroup *matrixOf(QWidget *control)
{
    return control->findChild<QButtonGroup *>(QString(), Qt::FindDirectChildrenOnly);
}

bool isSecure(const QLineEdit *field)
{
    return qobject_cast<const VKTLSecureTextField *>(field) || field->echoMode() == QLineEdit::Password;
}

// A non-text value as the option texts spell booleans.
QString asOptionText(const QVariant &value)
{
    // Strings pass unchanged, so "Duplex" stays "Duplex", while a boolean true becomes "True" to
    // match a keyword spelled that way.
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    return value.toBool() ? kTrueText : kFalseText;
}

} // namespace

PanePlugInControls::PanePlugInControls(PanePlugInMgr &host) : m_host(host) {}

void PanePlugInControls::installInSharedHost()
{
    // The static object lives until the program ends, so the pointer given to the host stays
    // valid; a repeated call hands over the same object.
    static PanePlugInControls controls(PanePlugInMgr::sharedInstance());
    PanePlugInMgr::sharedInstance().setControlHost(&controls);
}

// ------------------------------------------------------------ option views

QList<ComOrvanelKV2R4_PluginVKTLUI *> PanePlugInControls::getVKTLUIControls(QWidget *view)
{
    QList<ComOrvanelKV2R4_PluginVKTLUI *> found;
    if (!view)
        return found;
    // Direct children only: controls inside a box or another container are the
    // pane's own business. Tab widgets are looked through, page by page, and a
    // scroll area to the view it scrolls.
    if (auto *scrolled = qobject_cast<QScrollArea *>(view))
        return getVKTLUIControls(scrolled->widget());
    // The recursion applies the same rule to a tab page as to the view, and the results come out
    // in child order, with a tab widget's pages in tab order.
    for (QWidget *child : view->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (auto *tabs = qobject_cast<QTabWidget *>(child)) {
            for (int page = 0; page < tabs->count(); ++page)
                found += getVKTLUIControls(tabs->widget(page));
        } else if (auto *control = qobject_cast<ComOrvanelKV2R4_PluginVKTLUI *>(child)) {
            found.append(control);
        }
    }
    return found;
}

// Gives each named control its description, then reports it in the output under that name. A
// control's tool tip is its name only until it has been set up: it is cleared afterwards, so a
// control already handled is skipped by a second call. Entries already in the output stay unless a
// control has the same name.
bool PanePlugInControls::setupVKTLUIControls(const QList<ComOrvanelKV2R4_PluginVKTLUI *> &controls,
                                             const QVariantMap &controlDictionary, QVariantMap &output,
                                             const platform::Bundle *bundle)
{
    // A control with child controls looks them up in the pane's descriptions: those
    // the pane gave here (it read them from its bundle's UI.plist), or the host's
    // own file, or the pane's file when the pane did not give them. Which files
    // there are is found once for the pane, not once by each such control.
    std::optional<bool> hostNamesFile;
    // Being optional keeps "not read yet" apart from "read and found empty", so an empty result is
    // not read again for the next control.
    std::optional<QVariantMap> fileDescriptions;
    for (ComOrvanelKV2R4_PluginVKTLUI *control : controls) {
        // The pane file names each control by its tool tip.
        const QString name = control ? control->toolTip() : QString();
        if (name.isEmpty())
            continue;
        // This has to come first, since the child names asked for next are part of the description
        // set here. A name that is missing from the dictionary gives an empty map.
        control->setControlDictionary(controlDictionary.value(name).toMap(), bundle);
        const QStringList children = control->description().otherControls();
        // Descriptions that the control already has are kept, and a control without children needs
        // none.
        if (control->controlDescriptions().isEmpty() && !children.isEmpty()) {
            if (!hostNamesFile)
                hostNamesFile = bundle && !controlDescriptionPathForPane(bundle->bundlePath()).isEmpty();
            // What a plug-in gave is outside input just as its file is: each
            // description is checked where a control reads it.
            const bool givenAll = std::all_of(children.cbegin(), children.cend(),
                                              [&](const QString &child) { return controlDictionary.contains(child); });
            // The pane's own dictionary is used only when it is complete. With children A and B
            // but an entry for A alone, the descriptions come from the file for both, not from a
            // mixture.
            if (bundle && givenAll && !*hostNamesFile) {
                control->setControlDescriptions(controlDictionary);
            } else {
                if (!fileDescriptions)
                    fileDescriptions = readControlDescriptions(bundle);
                control->setControlDescriptions(*fileDescriptions);
            }
        }
        // Runs after the child descriptions are in place, so the update can use them.
        control->updateControl();
        control->setToolTip(QString());
        // Stored as a QObject pointer, so a reader has to take it out as that type and cast it.
        // The map does not own the control.
        output.insert(name, QVariant::fromValue<QObject *>(control));
    }
    return true;
}

// ------------------------------------------------------ controls from the PPD

void PanePlugInControls::_buildControl(QWidget *control, const QString &mainKeyword, const QString &title)
{
    // The test is for null, not for empty: an empty but non-null keyword goes on.
    if (!control || mainKeyword.isNull())
        return;
    try {
        PpdFileExt *ppd = m_host.ppdInformation();
        // Without a PPD both lists are empty, so a popup, slider or matrix is left as it was.
        const QStringList aliases = ppd ? ppd->optionAliases(mainKeyword) : QStringList();
        const QStringList keywords = ppd ? ppd->optionKeywords(mainKeyword) : QStringList();
        const bool bothLists = !aliases.isEmpty() && !keywords.isEmpty();
        // Aliases and keywords are paired by position, so the shorter list sets the limit: three
        // aliases and four keywords give three choices.
        const qsizetype choices = qMin(aliases.size(), keywords.size());
        if (auto *popup = qobject_cast<QComboBox *>(control)) {
            if (bothLists) {
                // Old entries go only once there are new ones to replace them, so a failed lookup
                // does not empty the popup.
                popup->clear();
                for (qsizetype i = 0; i < choices; ++i)
                    popup->addItem(aliases.at(i), menuItemObject(mainKeyword, keywords.at(i)));
            }
        } else if (auto *slider = qobject_cast<QSlider *>(control)) {
            if (bothLists) {
                if (!title.isNull())
                    setRepresentedObject(slider, QVariantMap{{kTitleKey, title},
                                                             {kMainKeywordKey, mainKeyword},
                                                             {kOptionKeywordsKey, keywords},
                                                             {kOptionAliasesKey, aliases}});
                // One position for each keyword: four keywords give 0 to 3. The positions run
                // against the list order, which getValueFromControl and _setValueToControl both
                // undo.
                slider->setRange(0, int(keywords.size()) - 1);
                slider->setSingleStep(1);
                slider->setPageStep(1);
                slider->setTickInterval(1);
                slider->setTickPosition(QSlider::TicksBelow);
            }
        } else if (auto *button = qobject_cast<QAbstractButton *>(control)) {
            // What is stored decides the type of the button's value later: with a keyword list it
            // is one of the keywords, without one it is a plain boolean.
            QVariantMap object{{kMainKeywordKey, mainKeyword}};
            if (ppd && ppd->uiType(mainKeyword) == PpdFile::PickOne) {
                // A pick-one option without keywords leaves the button's represented object
                // untouched.
                if (keywords.isEmpty())
                    return;
                object.insert(kOptionKeywordsKey, keywords);
            }
            setRepresentedObject(button, object);
        } else if (auto *field = qobject_cast<QLineEdit *>(control)) {
            if (!title.isNull())
                setRepresentedObject(field, QVariantMap{{kTitleKey, title}, {kMainKeywordKey, mainKeyword}});
        } else if (QButtonGroup *matrix = matrixOf(control)) {
            if (bothLists) {
                const QList<QAbstractButton *> cells = matrix->buttons();
                // Buttons are matched to choices in the group's own order. Buttons beyond the last
                // choice keep their text and object, and choices beyond the last button are not
                // shown.
                for (qsizetype i = 0; i < cells.size() && i < choices; ++i) {
                    cells.at(i)->setText(aliases.at(i));
                    // A matrix button holds the bare keyword, not a map, and both value methods
                    // rely on that.
                    setRepresentedObject(cells.at(i), keywords.at(i));
                }
            }
        }
    } catch (const std::exception &) {
        // A standard exception ends here and does not reach the pane; the control may then be only
        // partly filled.
        platform::log::write(QStringLiteral("### ## exception caught in [_buildControl: %1 forKey: %2: title:%3]")
                                 .arg(control->objectName(), mainKeyword, title));
    }
}

// --------------------------------------------------- values of plain controls

QVariant PanePlugInControls::getValueFromControl(QWidget *control)
{
    // An invalid variant means that there is no value, as for a null control, an unknown kind of
    // widget or a matrix with nothing checked.
    if (!control)
        return {};
    if (auto *popup = qobject_cast<QComboBox *>(control))
        return representedObjectForKey(popup, kOptionKeywordKey);
    if (auto *slider = qobject_cast<QSlider *>(control)) {
        // The slider's lowest position is the last choice.
        const QStringList keywords = representedObjectForKey(slider, kOptionKeywordsKey).toStringList();
        // With four keywords, position 0 gives index 3 and position 3 gives index 0. Without
        // stored keywords the index is below zero, so the result is invalid.
        const qsizetype index = keywords.size() - 1 - slider->value();
        return index >= 0 && index < keywords.size() ? QVariant(keywords.at(index)) : QVariant();
    }
    if (auto *button = qobject_cast<QAbstractButton *>(control)) {
        const QVariant keywords = representedObjectForKey(button, kOptionKeywordsKey);
        if (!keywords.isValid())
            return button->isChecked();
        // For the list "False", "True", a checked button gives "True" and an unchecked one
        // "False". A shorter list cannot name both states and gives no value.
        const QStringList list = keywords.toStringList();
        if (list.size() <= kOnEntry)
            return {};
        return list.at(button->isChecked() ? kOnEntry : kOffEntry);
    }
    if (auto *field = qobject_cast<QLineEdit *>(control)) {
        // Only the scrambled form of a secret ever becomes a value.
        if (auto *secure = qobject_cast<VKTLSecureTextField *>(field))
            return secure->scrambledValue();
        // Tested before the formatter, so a password field that has one still gives the encrypted
        // text. _setValueToControl decrypts with the same key.
        if (isSecure(field))
            return encryptString(secureValueKey(), field->text());
        // The formatter's value comes before the shown text, since the two can differ.
        if (LineEditFormatter *formatter = LineEditFormatter::formatterOf(field))
            return formatter->value();
        return field->text();
    }
    if (QButtonGroup *matrix = matrixOf(control)) {
        QAbstractButton *selected = matrix->checkedButton();
        return selected ? representedObjectOf(selected) : QVariant();
    }
    return {};
}

void PanePlugInControls::_setValueToControl(QWidget *control, const QVariant &value)
{
    // An invalid value means "leave the control alone", not "clear it".
    if (!control || !value.isValid())
        return;
    if (auto *popup = qobject_cast<QComboBox *>(control)) {
        // A boolean is turned into text first, so true selects the entry whose keyword is "True".
        // When no entry matches, the current choice stays.
        const QString keyword = asOptionText(value);
        for (int i = 0; i < popup->count(); ++i)
            if (popup->itemData(i).toMap().value(kOptionKeywordKey).toString() == keyword) {
                // This does not send the popup's activated signal, which Qt keeps for choices made
                // by the user; delayedAction can send it.
                popup->setCurrentIndex(i);
                return;
            }
        return;
    }
    if (auto *slider = qobject_cast<QSlider *>(control)) {
        const QStringList keywords = representedObjectForKey(slider, kOptionKeywordsKey).toStringList();
        const qsizetype index = keywords.indexOf(value.toString());
        // The reverse of the reading rule: with four keywords, the first one sets position 3. An
        // unknown keyword does not move the slider.
        if (index >= 0)
            slider->setValue(int(keywords.size() - 1 - index));
        return;
    }
    if (auto *button = qobject_cast<QAbstractButton *>(control)) {
        const QVariant keywords = representedObjectForKey(button, kOptionKeywordsKey);
        if (keywords.isValid()) {
            const QStringList list = keywords.toStringList();
            const qsizetype index = list.size() > kOnEntry ? list.indexOf(value.toString()) : -1;
            // An unknown value has index -1 and unchecks the button, as the off entry at index 0
            // does; any later entry checks it.
            button->setChecked(index > kOffEntry);
        } else {
            // Text must be exactly "True" to check the button; "true" or "1" unchecks it.
            button->setChecked(value.typeId() == QMetaType::QString ? value.toString() == kTrueText : value.toBool());
        }
        return;
    }
    if (auto *field = qobject_cast<QLineEdit *>(control)) {
        if (auto *secure = qobject_cast<VKTLSecureTextField *>(field)) {
            // The value is already scrambled and goes in as it is, matching what
            // getValueFromControl returns for this field.
            secure->setScrambledValue(value.toString());
            return;
        }
        if (isSecure(field)) {
            field->setText(decryptString(secureValueKey(), value.toString()));
            return;
        }
        if (value.typeId() == QMetaType::QString) {
            // May be null when no formatter is attached; both casts then give null and the text is
            // set directly.
            LineEditFormatter *formatter = LineEditFormatter::formatterOf(field);
            // The escaping formatters keep their stored form apart from the shown text.
            if (dynamic_cast<MaxBytesFormatterWithEscape *>(formatter)
                || dynamic_cast<MaxLengthFormatterWithEscape *>(formatter))
                formatter->setValue(value.toString());
            else
                field->setText(value.toString());
        } else if (value.canConvert<double>() && value.typeId() != QMetaType::Bool) {
            // Numbers are shown as text. A boolean would convert to double too, so it is excluded
            // by type, and such a value leaves the field unchanged.
            field->setText(value.toString());
        }
        return;
    }
    if (QButtonGroup *matrix = matrixOf(control)) {
        // The first button with an equal object is checked; when none matches, the current choice
        // stays.
        for (QAbstractButton *cell : matrix->buttons())
            if (representedObjectOf(cell) == value) {
                cell->setChecked(true);
                return;
            }
    }
}

QVariant PanePlugInControls::representedObject(QWidget *control, const QString &key)
{
    return representedObjectForKey(control, key);
}

// ------------------------------------------------------------------ menus

QVariant PanePlugInControls::representedObjectOfMenuItem(QAction *item, const QString &key)
{
    // Data that is not a map, as on an item that setMenuItem did not fill, gives an invalid
    // variant.
    if (!item || item->data().typeId() != QMetaType::QVariantMap)
        return {};
    return item->data().toMap().value(key);
}

void PanePlugInControls::setMenuItem(QAction *item, const QString &mainKeyword, const QString &optionAlias,
                                     const QString &optionKeyword)
{
    // All three strings must be non-null, or neither text nor data changes; empty strings are
    // accepted.
    if (!item || mainKeyword.isNull() || optionAlias.isNull() || optionKeyword.isNull())
        return;
    item->setText(optionAlias);
    item->setData(menuItemObject(mainKeyword, optionKeyword));
}

void PanePlugInControls::addMenuItem(QMenu *menu, const QString &mainKeyword, const QString &optionAlias,
                                     const QString &optionKeyword)
{
    if (!menu)
        return;
    // The menu is the parent and so deletes the item with itself.
    auto *item = new QAction(menu);
    setMenuItem(item, mainKeyword, optionAlias, optionKeyword);
    menu->addAction(item);
}

QPixmap PanePlugInControls::imageWithName(const QString &name, const platform::Bundle *bundle)
{
    if (name.isEmpty() || !bundle)
        return {};
    const QString path = bundle->pathForImageResource(name);
    // An image that is not found gives a null pixmap, so callers can test the result with
    // isNull().
    return path.isEmpty() ? QPixmap() : QPixmap(path);
}

// Lets code that has just changed a control run the reactions bound to it, once the current call
// has unwound. The checked state or index is copied now, so a later change does not alter what is
// sent. If the control is deleted first, nothing is sent. Other kinds of widget are ignored.
void PanePlugInControls::delayedAction(QWidget *control)
{
    // The control's action signal, sent when the event loop is back.
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        QMetaObject::invokeMethod(button, "clicked", Qt::QueuedConnection, Q_ARG(bool, button->isChecked()));
    else if (auto *popup = qobject_cast<QComboBox *>(control))
        QMetaObject::invokeMethod(popup, "activated", Qt::QueuedConnection, Q_ARG(int, popup->currentIndex()));
    else if (auto *field = qobject_cast<QLineEdit *>(control))
        QMetaObject::invokeMethod(field, "editingFinished", Qt::QueuedConnection);
    else if (auto *slider = qobject_cast<QSlider *>(control))
        QMetaObject::invokeMethod(slider, "sliderReleased", Qt::QueuedConnection);
}

void PanePlugInControls::setHidden(bool hidden, const QList<QWidget *> &controls)
{
    for (QWidget *control : controls)
        if (control)
            control->setHidden(hidden);
}

void PanePlugInControls::setEnabled(bool enabled, const QList<QWidget *> &dependentControls)
{
    setEnabledConrtols(enabled, dependentControls);
}

// ------------------------------------------------------- profile items

void PanePlugInControls::_addProfileItem(const QString &mainKeyword, QObject *popupObject, int lastNo,
                                         const QString &optionPattern, const platform::Bundle *bundle)
{
    // Extends a numbered list up to lastNo. It only appends: existing entries are neither renamed
    // nor removed.
    auto *popup = qobject_cast<QComboBox *>(popupObject);
    if (!popup)
        return;
    QString keywordPrefix, textPrefix;
    int last = 0;
    if (popup->count() == 0) {
        // For an empty popup the prefix comes from the pattern: "Profile%d" gives "Profile", so
        // the keywords are "Profile1", "Profile2" and so on. A pattern that does not end in "%d"
        // gives an empty prefix.
        keywordPrefix = optionPattern.endsWith(kNumberPattern) ? optionPattern.chopped(kNumberPattern.size())
                                                               : QString();
        textPrefix = bundle ? bundle->localizedString(keywordPrefix) : keywordPrefix;
    } else {
        // Otherwise the last entry sets both prefixes and the number to go on from, so new entries
        // match those already shown, and the pattern and bundle are not used.
        const int lastIndex = popup->count() - 1;
        const QString keyword = popup->itemData(lastIndex).toMap().value(kOptionKeywordKey).toString();
        const profile::NumberedItem item = profile::splitNumberedItem(keyword, popup->itemText(lastIndex));
        keywordPrefix = item.keywordPrefix;
        textPrefix = item.textPrefix;
        last = profile::leadingNumber(item.numberText);
    }
    // If the last entry is number 3 and lastNo is 5, entries 4 and 5 are added; with lastNo at 3
    // or below, nothing is.
    for (int i = last + 1; i <= lastNo; ++i)
        popup->addItem(textPrefix + QString::number(i),
                       menuItemObject(mainKeyword, keywordPrefix + QString::number(i)));
}

} // namespace lobpress::plugins
