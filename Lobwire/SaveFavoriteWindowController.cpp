/*
 * Holds the texts, focus and visibility of a sheet that asks for a name and a comment. showSheet()
 * stores the caller's callback and fills the fields, and the two setters take in the user's edits.
 * sheetOk() checks the name first, then the comment; a failed check leaves the sheet open, and
 * success closes it and performs the callback. Cancel closes by the same path without the
 * callback.
 */
#include "Lobwire/SaveFavoriteWindowController.h"

#include "Common/Alerts.h"
#include "Common/BundleSupport.h"
#include "Lobwire/FavoriteItem.h"

namespace {

/// A field's text is never null: the rules let a null name pass (no text given),
/// while an empty field is a name that must be refused.
QString fieldText(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

SaveFavoriteWindowController &SaveFavoriteWindowController::sharedInstance()
{
    static auto *instance = new SaveFavoriteWindowController; // kept until exit
    return *instance;
}

SaveFavoriteWindowController::SaveFavoriteWindowController(QObject *parent) : QObject(parent) {}

SaveFavoriteWindowController::~SaveFavoriteWindowController() = default;

void SaveFavoriteWindowController::loadWindow()
{
    if (m_window.isLoaded())
        return;
    windowDidLoad();
    m_window.load();
}

void SaveFavoriteWindowController::windowDidLoad()
{
    m_state.nameTitle = BSLocalizedString("Favorite name");
    m_state.commentTitle = BSLocalizedString("Comment");
    m_state.okTitle = BSLocalizedString("Save");
    m_state.cancelTitle = BSLocalizedString("Cancel");
    m_state.placeholderFormat = BSLocalizedString("Placeholder Max chars");
    m_state.title = BSLocalizedString("Save Favorite");
}

void SaveFavoriteWindowController::showSheet(QObject *parent, DidEnd didEnd, const QString &name,
                                             const QString &comment)
{
    loadWindow();
    if (FavoriteItem::isEqualToDefaultFavoriteName(name)) {
        m_state.name = fieldText(QString());
        m_state.comment = fieldText(QString());
    } else {
        m_state.name = fieldText(name);
        m_state.comment = fieldText(comment);
    }
    _didEndSelector = std::move(didEnd);
    m_parent = parent;
    // A QPointer is null both when no parent was given and when the parent has been destroyed;
    // this flag lets _sheetDidEnd() tell the two apart.
    m_hadParent = parent != nullptr;
    m_state.focusField = Field::Name;
    // Counted up even if focusField keeps its value, so a repeated request for the same field can
    // still be noticed.
    ++m_state.focusRequests;
    m_state.sheetVisible = true;
    emit changed();
}

void SaveFavoriteWindowController::sheetOk()
{
    if (const std::optional<QString> message = FavoriteItem::checkName(fieldText(m_state.name))) {
        showAlert(*message, Field::Name);
        return;
    }
    if (const std::optional<QString> message = FavoriteItem::checkComment(m_state.comment)) {
        showAlert(*message, Field::Comment);
        return;
    }
    _sheetDidEnd(OKReturn);
}

void SaveFavoriteWindowController::sheetCancel()
{
    _sheetDidEnd(CancelReturn);
}

void SaveFavoriteWindowController::setNameText(const QString &name)
{
    // Null and empty texts compare equal, so the null test is what lets an empty text replace a
    // null one.
    if (m_state.name == name && !m_state.name.isNull())
        return;
    m_state.name = fieldText(name);
    emit changed();
}

void SaveFavoriteWindowController::setCommentText(const QString &comment)
{
    if (m_state.comment == comment && !m_state.comment.isNull())
        return;
    m_state.comment = fieldText(comment);
    emit changed();
}

void SaveFavoriteWindowController::showAlert(const QString &message, Field fieldInError)
{
    platform::AlertRequest request = SimpleAlertObject(message, QString());
    request.sheet = true;
    request.window = window();
    platform::runAlert(request);
    // Dismissed: the field in error takes the focus, the sheet stays open.
    m_state.focusField = fieldInError;
    ++m_state.focusRequests;
    emit changed();
}

void SaveFavoriteWindowController::_sheetDidEnd(int returnCode)
{
    m_state.sheetVisible = false;
    m_state.focusField = Field::None;
    emit changed();
    // A caller that gave no parent still gets its callback; one whose parent has gone does not.
    if (returnCode != OKReturn || !_didEndSelector || (m_hadParent && !m_parent))
        return;
    // The copy keeps the function alive while it runs, since the callback may call showSheet()
    // again and so replace _didEndSelector.
    const DidEnd didEnd = _didEndSelector;
    didEnd(*this);
}
