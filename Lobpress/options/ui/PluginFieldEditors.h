#pragma once
// The field editors that the plug-in text fields bring along: each refuses to let
// the keyboard focus go while its field is empty and the field's window is shown,
// and then shows a message on that window. They do not check the form of the text.
// The class names are part of the plug-in interface.

#include <QObject>
#include <QPointer>
#include <QString>

class EditingEndCheck;
class QLineEdit;

/// What both editors share: the field they edit (their delegate) and the check.
class ComOrvanelKV2R4_PluginFieldEditorBase : public QObject
{
    Q_OBJECT
public:
    ~ComOrvanelKV2R4_PluginFieldEditorBase() override;

    /// Makes \a field the editor's delegate and watches its end of editing.
    void setDelegate(QLineEdit *field);
    QLineEdit *delegate() const { return m_field; }
    bool isFieldEditor() const { return true; }

    /// Whether the focus may go: yes for a field with text, a field whose window
    /// is not shown, or an editor without delegate; else the message shows and the
    /// field keeps the focus.
    bool resignFirstResponder();

    /// The message for an empty field.
    virtual QString emptyFieldMessage() const = 0;

protected:
    explicit ComOrvanelKV2R4_PluginFieldEditorBase(QObject *parent);

private:
    QPointer<QLineEdit> m_field;
    QPointer<EditingEndCheck> m_check;
};

/// "Enter the %@." with the field's "title" (or "--").
class ComOrvanelKV2R4_PluginNoEmptyFieldEditor : public ComOrvanelKV2R4_PluginFieldEditorBase
{
    Q_OBJECT
public:
    static constexpr const char *kMessageKey = "Enter the %@.";

    explicit ComOrvanelKV2R4_PluginNoEmptyFieldEditor(QObject *parent = nullptr);
    QString emptyFieldMessage() const override;
};

/// "Enter a valid E-mail address." (only an empty field is refused).
class ComOrvanelKV2R4_PluginMailAddressFieldEditor : public ComOrvanelKV2R4_PluginFieldEditorBase
{
    Q_OBJECT
public:
    static constexpr const char *kMessageKey = "Enter a valid E-mail address.";

    explicit ComOrvanelKV2R4_PluginMailAddressFieldEditor(QObject *parent = nullptr);
    QString emptyFieldMessage() const override;
};
