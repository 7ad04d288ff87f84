#pragma once
// The text-field classes the plug-ins' pane files name, so that the plug-ins need
// no code of their own for them: a field that may not be left empty, a mail-address
// field (both with their own field editor) and a password field that behaves as
// the platform's secure field. A text control's description names one of them
// under "text_field_class" to have its entry field made of that class; they keep
// every check of the option fields they derive from.

#include "Lobpress/options/ui/VKTLSecureTextField.h"
#include "Lobpress/options/ui/VKTLTextField.h"

#include <QLineEdit>

class ComOrvanelKV2R4_PluginFieldEditorBase;
class ComOrvanelKV2R4_PluginNoEmptyFieldEditor;
class ComOrvanelKV2R4_PluginMailAddressFieldEditor;

class ComOrvanelKV2R4_PluginNoEmptyTextField : public VKTLTextField
{
    Q_OBJECT
public:
    /// Creates the field's own editor (made its field editor, the field its delegate).
    explicit ComOrvanelKV2R4_PluginNoEmptyTextField(QWidget *parent = nullptr);
    ComOrvanelKV2R4_PluginNoEmptyFieldEditor *fieldEditor() const { return m_fieldEditor; }

private:
    ComOrvanelKV2R4_PluginNoEmptyFieldEditor *m_fieldEditor;
};

class ComOrvanelKV2R4_PluginMailAddressTextField : public VKTLTextField
{
    Q_OBJECT
public:
    explicit ComOrvanelKV2R4_PluginMailAddressTextField(QWidget *parent = nullptr);
    ComOrvanelKV2R4_PluginMailAddressFieldEditor *fieldEditor() const { return m_fieldEditor; }

private:
    ComOrvanelKV2R4_PluginMailAddressFieldEditor *m_fieldEditor;
};

/// A password field: echo off, the platform's own editing.
class ComOrvanelKV2R4_PluginKeloPasswordTextField : public VKTLSecureTextField
{
    Q_OBJECT
public:
    explicit ComOrvanelKV2R4_PluginKeloPasswordTextField(QWidget *parent = nullptr);
};

/// The field editor a window hands out for \a object: the own editor of a no-empty
/// or mail-address field (or a subclass); null (the standard editing) for a
/// password field or anything else.
ComOrvanelKV2R4_PluginFieldEditorBase *windowWillReturnFieldEditor(QObject *object);

/// Key of a text control's description naming the class of its entry field.
inline constexpr const char *kTextFieldClassKey = "text_field_class";

/// The entry field of a text control: an instance of \a className when it names
/// one of the classes above, else the plain option field. A secure control always
/// gets a secure field: a description cannot make a password readable.
VKTLTextField *newOptionTextField(const QString &className, bool secure, QWidget *parent);
