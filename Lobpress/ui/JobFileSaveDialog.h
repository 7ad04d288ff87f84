#pragma once
// The job-file save panel of the program: a modal file dialog for .jbf files.

#include "Lobpress/jobs/SaveFileTask.h"

class JobFileSaveDialog : public JobFileSavePanel
{
public:
    std::optional<QString> runModal(const QString &title, const QString &fileName) override;
};
