/*
 * Guards a line edit against being left empty, through a check attached to the field. The shared
 * base creates, replaces and deletes that check and runs it on request; the two subclasses differ
 * only in the message, built anew at each refusal.
 */
#include "Lobpress/options/ui/PluginFieldEditors.h"

#include "Common/BundleSupport.h"
#include "Common/ui/EditingEndCheck.h"
#include "Common/ui/LengthFormatters.h"
#include "Common/ui/PlaceholderText.h"

#include <QLineEdit>

ComOrvanelKV2R4_PluginFieldEditorBase::ComOrvanelKV2R4_PluginFieldEditorBase(QObject *parent) : QObject(parent) {}

ComOrvanelKV2R4_PluginFieldEditorBase::~ComOrvanelKV2R4_PluginFieldEditorBase()
{
    // The check lives on the field and asks this editor: it goes with it.
    delete m_check.data();
}

void ComOrvanelKV2R4_PluginFieldEditorBase::setDelegate(QLineEdit *field)
{
    // The old check goes first: otherwise the former field would still ask this editor, and
    // setting the same field twice would leave two checks on it.
    delete m_check.data();
    m_field = field;
    if (!field)
        return;
    m_check = new EditingEndCheck(field, [this]() -> std::optional<EditingRefusal> {
        // Only zero characters count as empty: a single blank passes.
        if (!m_field || !m_field->text().isEmpty())
            return std::nullopt;
        return EditingRefusal{emptyFieldMessage(), false};
    });
}

bool ComOrvanelKV2R4_PluginFieldEditorBase::resignFirstResponder()
{
    // The pointer clears itself once the check is destroyed, so the answer is then yes.
    return m_check ? m_check->shouldEndEditing() : true;
}

ComOrvanelKV2R4_PluginNoEmptyFieldEditor::ComOrvanelKV2R4_PluginNoEmptyFieldEditor(QObject *parent)
    : ComOrvanelKV2R4_PluginFieldEditorBase(parent)
{}

QString ComOrvanelKV2R4_PluginNoEmptyFieldEditor::emptyFieldMessage() const
{
    return fillPlaceholders(BSLocalizedString(kMessageKey), {LimitFormatter::fieldTitle(delegate())});
}

ComOrvanelKV2R4_PluginMailAddressFieldEditor::ComOrvanelKV2R4_PluginMailAddressFieldEditor(QObject *parent)
    : ComOrvanelKV2R4_PluginFieldEditorBase(parent)
{}

QString ComOrvanelKV2R4_PluginMailAddressFieldEditor::emptyFieldMessage() const
{
    return BSLocalizedString(kMessageKey);
}
