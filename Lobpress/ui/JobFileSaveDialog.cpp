/*
 * Asks for a job file's destination with a modal save dialog that opens in the home folder with
 * the suggested name filled in.
 */
#include "Lobpress/ui/JobFileSaveDialog.h"

#include <QDir>
#include <QFileDialog>

std::optional<QString> JobFileSaveDialog::runModal(const QString &title, const QString &fileName)
{
    QFileDialog dialog(nullptr, title, QDir::homePath() + QLatin1Char('/') + fileName,
                       QStringLiteral("Job files (*.jbf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Added to a typed name that has no suffix: "job" becomes "job.jbf".
    dialog.setDefaultSuffix(QStringLiteral("jbf"));
    dialog.selectFile(fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}
