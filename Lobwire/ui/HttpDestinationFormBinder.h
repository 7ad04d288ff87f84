#pragma once
// The view side of HttpDestinationForm: binds a window's fields, boxes and their
// labels to the form. Edits go to the form; refresh() shows the form's part of the
// window state (texts, values, enabled rows, the launcher's absent rows) and, the
// first time the texts are there, attaches the byte-limit formatters (the port the
// number formatter, with its range in the tool tip).

#include "Lobwire/HttpDestinationForm.h"

#include <QObject>

class QCheckBox;
class QLabel;
class QLineEdit;
class QWidget;

/// The widgets of one HTTP destination form (the window's outlets).
struct HttpDestinationFormWidgets
{
    QLabel *nameCaption = nullptr;
    QLineEdit *destinationName = nullptr;
    QLabel *serverCaption = nullptr;
    QLineEdit *serverAddress = nullptr;
    QCheckBox *useProxy = nullptr;
    QLabel *proxyHostCaption = nullptr;
    QLineEdit *proxyHost = nullptr;
    QLabel *proxyPortCaption = nullptr;
    QLineEdit *proxyPort = nullptr;
    QCheckBox *useAuthentication = nullptr;
    QLabel *loginCaption = nullptr;
    QLineEdit *userName = nullptr;
    QLabel *passwordCaption = nullptr;
    QLineEdit *password = nullptr;
};

class HttpDestinationFormBinder : public QObject
{
    Q_OBJECT
public:
    /// Every widget is set; the binder is a child of \a parent (the window).
    HttpDestinationFormBinder(HttpDestinationForm &form, const HttpDestinationFormWidgets &widgets, QObject *parent);

    /// Shows \a state; answers whether the proxy and login rows appeared or went.
    bool refresh(const HttpDestinationForm::State &state);
    QLineEdit *fieldFor(HttpDestinationForm::Field field) const;
    const HttpDestinationFormWidgets &widgets() const { return m_widgets; }

    /// The field being edited in \a window ends its editing, as its formatter
    /// decides; false when the formatter refuses the text (it keeps the focus and
    /// has told the user), and the window's button then does nothing more.
    static bool endEditing(const QWidget *window);

private:
    void attachFormatters(const HttpDestinationForm::State &state);

    HttpDestinationFormWidgets m_widgets;
    bool m_formattersAttached = false;
};
