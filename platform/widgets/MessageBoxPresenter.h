#pragma once
// The alert presenter of the programs: a QMessageBox per alert, application-modal,
// counted as a modal session so idle notifications wait behind it.

#include "platform/Alert.h"

namespace platform {

class MessageBoxPresenter : public AlertPresenter
{
public:
    int runModal(const AlertRequest &request) override;
    void beep() override;

    /// Installs one process-wide instance (programs call this at start-up).
    static void install();
};

} // namespace platform
