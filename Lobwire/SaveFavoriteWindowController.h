#pragma once
// The save-favorite sheet: the user names the favorite that the option window is
// about to save and gives it a comment. It opens as a sheet on the caller's
// window; Save checks the name and the comment by the favorite rules and, when
// both pass, reports to the caller with the controller (which then reads name()
// and comment()); a rule that fails shows its message in an alert on the sheet
// and puts the focus back in the field. Cancel reports nothing.
// The view (ui/SaveFavoriteWindow) shows the state and forwards the user's actions.

#include "Common/LazyWindow.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class SaveFavoriteWindowController : public QObject
{
    Q_OBJECT
public:
    /// The caller's "did end" selector, performed on Save with the controller.
    using DidEnd = std::function<void(SaveFavoriteWindowController &controller)>;
    /// The sheet's return codes.
    enum ReturnCode : int { CancelReturn = 0, OKReturn = 1 };
    /// The field an alert sends the focus back to.
    enum class Field { None, Name, Comment };

    /// What the view shows; read it after each changed().
    struct WindowState
    {
        bool sheetVisible = false;
        QString title;
        QString nameTitle;    ///< the name's label, without the ":" the view adds
        QString commentTitle; ///< the comment's label, likewise
        QString okTitle, cancelTitle;
        QString placeholderFormat; ///< the fields' limit text, "%d" for the maximum
        QString name;
        QString comment;
        Field focusField = Field::None;
        int focusRequests = 0; ///< grows each time the focus goes back to focusField
    };

    static SaveFavoriteWindowController &sharedInstance();

    explicit SaveFavoriteWindowController(QObject *parent = nullptr);
    ~SaveFavoriteWindowController() override;

    void setWindowFactory(lobpress::WindowFactory factory) { m_window.setFactory(std::move(factory)); }
    bool isWindowLoaded() const { return m_window.isLoaded(); }
    void loadWindow();
    /// The view, or null (not loaded yet, or no factory).
    QObject *window() const { return m_window.view(); }

    /// Opens the sheet on the parent's window with the proposed name and comment;
    /// the default favorite's name opens it with both fields empty. `parent` is the
    /// caller (not owned); Save calls `didEnd` unless the parent has been destroyed.
    void showSheet(QObject *parent, DidEnd didEnd, const QString &name, const QString &comment);
    QObject *sheetParent() const { return m_parent; }

    /// The fields' texts as they stand.
    QString name() const { return m_state.name; }
    QString comment() const { return m_state.comment; }

    // The sheet's actions.
    void sheetOk();
    void sheetCancel();
    /// The user edited a field.
    void setNameText(const QString &text);
    void setCommentText(const QString &text);

    const WindowState &windowState() const { return m_state; }

signals:
    void changed();

private:
    void windowDidLoad();
    /// Shows the message in an alert on the sheet; the field gets the focus back.
    void showAlert(const QString &message, Field fieldInError);
    void _sheetDidEnd(int returnCode);

    WindowState m_state;
    DidEnd _didEndSelector;
    QPointer<QObject> m_parent;
    bool m_hadParent = false;
    // Last: the view goes first, and never sees the rest half destroyed.
    lobpress::LazyWindow m_window{*this};
};
