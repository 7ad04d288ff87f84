#pragma once
// The text-field classes the plug-ins' pane files name, so that the plug-ins need
// no code of their own for them: a field that may not be left empty, a mail-address
// field (both with their own field editor) and a password field that behaves as
// the platform's secure field.

#include <QLineEdit>

class ComOrvanelKV2R4_PluginFieldEditorBase;
class ComOrvanelKV2R4_PluginNoEmptyFieldEditor;
class ComOrvanelKV2R4_PluginMailAddressFieldEditor;

class ComOrvanelKV2R4_PluginNoEmptyTextField : public QLineEdit
{
    Q_OBJECT
public:
    /// Creates the field's own editor (made its field editor, the field its delegate).
    explicit ComOrvanelKV2R4_PluginNoEmptyTextField(QWidget *parent = nullptr);
    ComOrvanelKV2R4_PluginNoEmptyFieldEditor *fieldEditor() const { return m_fieldEditor; }

private:
    ComOrvanelKV2R4_PluginNoEmptyFieldEditor *m_fieldEditor;
};

class ComOrvanelKV2R4_PluginMailAddressTextField : public QLineEdit
{
    Q_OBJECT
public:
    explicit ComOrvanelKV2R4_PluginMailAddressTextField(QWidget *parent = nullptr);
    ComOrvanelKV2R4_PluginMailAddressFieldEditor *fieldEditor() const { return m_fieldEditor; }

private:
    ComOrvanelKV2R4_PluginMailAddressFieldEditor *m_fieldEditor;
};

/// A password field: echo off, the platform's own editing.
class ComOrvanelKV2R4_PluginKeloPasswordTextField : public QLineEdit
{
    Q_OBJECT
public:
    explicit ComOrvanelKV2R4_PluginKeloPasswordTextField(QWidget *parent = nullptr);
};

/// The field editor a window hands out for \a object: the own editor of a no-empty
/// or mail-address field (or a subclass); null (the standard editing) for a
/// password field or anything else.
ComOrvanelKV2R4_PluginFieldEditorBase *windowWillReturnFieldEditor(QObject *object);
