#pragma once
// The loading-progress window as the plug-in host sees it: the host steps it while
// it restores the panes' option values. The window itself lives in a higher layer
// and implements this. Main thread only.

namespace lobpress {

class LoadingProgress
{
public:
    virtual ~LoadingProgress() = default;
    /// Advances the bar by `delta` steps.
    virtual void incrementValue(double delta) = 0;
};

} // namespace lobpress
