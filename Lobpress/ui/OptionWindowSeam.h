#pragma once
// The option window as the application delegate starts its runs, and the delegate
// as the option window ends them: the program's wiring between the two.

#include "Lobpress/shell/LobpressAppDelegate.h"
#include "Lobpress/window/OptionWinController.h"

namespace lobpress::ui {

class OptionWindowSeam : public OptionWindowEntry, public window::OptionRunOwner
{
public:
    explicit OptionWindowSeam(window::OptionWinController &controller) : m_controller(controller)
    {
        m_controller.setRunOwner(this);
    }
    ~OptionWindowSeam() override { m_controller.setRunOwner(nullptr); }
    OptionWindowSeam(const OptionWindowSeam &) = delete;
    OptionWindowSeam &operator=(const OptionWindowSeam &) = delete;

    void startToShowWindow(QStringList &filePathList) override { m_controller.startToShowWindow(filePathList); }
    void loadAppleScriptArguments(const QVariantMap &arguments) override
    {
        m_controller.loadAppleScriptArguments(arguments);
    }
    bool isShown() const override { return m_controller.isShown(); }
    bool isRunActive() const override { return m_controller.isRunActive(); }
    void runEnded() override { LobpressAppDelegate::runEnded(); }
    void quitAppIfNeed() override { LobpressAppDelegate::quitAppIfNeed(); }

private:
    window::OptionWinController &m_controller;
};

} // namespace lobpress::ui
