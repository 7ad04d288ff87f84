#pragma once
// The shell's seams served by the real singletons that exist already: the
// configuration service, the file-type service and the job queue.

#include "Lobpress/shell/ShellSeams.h"

namespace lobpress {

class AppPreferenceSeam : public ShellPreferences
{
public:
    QStringList profileFolderPathArray(bool createIfNeed) override;
    platform::TextEncoding stringEncodingForServer() override;
};

class AppFileTypeSeam : public FileTypeLoader
{
public:
    void loadFileTypePlugIns() override;
};

class ProgressWinSeam : public JobQueueState
{
public:
    bool isSending() const override;
    int showAlertAndCancelIfNeed(const QString &messageKey) override;
};

} // namespace lobpress
