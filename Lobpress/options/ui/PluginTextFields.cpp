/*
 * Creates the entry field a control description asks for and finds the field editor belonging to
 * an existing one. The no-empty and mail-address fields each build their editor as a QObject
 * child, which ties its lifetime to the field, and register themselves as its delegate, which
 * starts the empty-text check.
 */
#include "Lobpress/options/ui/PluginTextFields.h"

#include "Lobpress/options/ui/PluginFieldEditors.h"

ComOrvanelKV2R4_PluginNoEmptyTextField::ComOrvanelKV2R4_PluginNoEmptyTextField(QWidget *parent)
    : VKTLTextField(parent), m_fieldEditor(new ComOrvanelKV2R4_PluginNoEmptyFieldEditor(this))
{
    m_fieldEditor->setDelegate(this);
}

ComOrvanelKV2R4_PluginMailAddressTextField::ComOrvanelKV2R4_PluginMailAddressTextField(QWidget *parent)
    : VKTLTextField(parent), m_fieldEditor(new ComOrvanelKV2R4_PluginMailAddressFieldEditor(this))
{
    m_fieldEditor->setDelegate(this);
}

ComOrvanelKV2R4_PluginKeloPasswordTextField::ComOrvanelKV2R4_PluginKeloPasswordTextField(QWidget *parent)
    : VKTLSecureTextField(parent)
{
    setEchoMode(QLineEdit::Password);
}

VKTLTextField *newOptionTextField(const QString &className, bool secure, QWidget *parent)
{
    // Tested before the secure flag, so this class name gives a password field even with secure
    // false. The comparison is exact, including case.
    if (className == QLatin1String(ComOrvanelKV2R4_PluginKeloPasswordTextField::staticMetaObject.className()))
        return new ComOrvanelKV2R4_PluginKeloPasswordTextField(parent);
    // Must precede the remaining names: a secure control naming the no-empty class gets a plain
    // secure field, without the empty-text check.
    if (secure)
        return new VKTLSecureTextField(parent);
    if (className == QLatin1String(ComOrvanelKV2R4_PluginNoEmptyTextField::staticMetaObject.className()))
        return new ComOrvanelKV2R4_PluginNoEmptyTextField(parent);
    if (className == QLatin1String(ComOrvanelKV2R4_PluginMailAddressTextField::staticMetaObject.className()))
        return new ComOrvanelKV2R4_PluginMailAddressTextField(parent);
    return new VKTLTextField(parent);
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
    // A null object also ends here, since qobject_cast passes null through.
    return nullptr;
}
