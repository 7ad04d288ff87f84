#include "Lobpress/options/ui/PluginTextFields.h"

#include "Lobpress/options/ui/PluginFieldEditors.h"

ComOrvanelKV2R4_PluginNoEmptyTextField::ComOrvanelKV2R4_PluginNoEmptyTextField(QWidget *parent)
    : QLineEdit(parent), m_fieldEditor(new ComOrvanelKV2R4_PluginNoEmptyFieldEditor(this))
{
    m_fieldEditor->setDelegate(this);
}

ComOrvanelKV2R4_PluginMailAddressTextField::ComOrvanelKV2R4_PluginMailAddressTextField(QWidget *parent)
    : QLineEdit(parent), m_fieldEditor(new ComOrvanelKV2R4_PluginMailAddressFieldEditor(this))
{
    m_fieldEditor->setDelegate(this);
}

ComOrvanelKV2R4_PluginKeloPasswordTextField::ComOrvanelKV2R4_PluginKeloPasswordTextField(QWidget *parent)
    : QLineEdit(parent)
{
    setEchoMode(QLineEdit::Password);
}

ComOrvanelKV2R4_PluginFieldEditorBase *windowWillReturnFieldEditor(QObject *object)
{
    // Password fields always get the standard editing, whatever their class.
    if (const auto *edit = qobject_cast<QLineEdit *>(object); edit && edit->echoMode() == QLineEdit::Password)
        return nullptr;
    if (auto *field = qobject_cast<ComOrvanelKV2R4_PluginNoEmptyTextField *>(object))
        return field->fieldEditor();
    if (auto *field = qobject_cast<ComOrvanelKV2R4_PluginMailAddressTextField *>(object))
        return field->fieldEditor();
    return nullptr;
}
