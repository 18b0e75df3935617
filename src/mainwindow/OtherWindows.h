#pragma once

namespace hyt {

// The program's other windows, as the main window reaches them. Each exists
// once and is modeless: showing an open one brings it up again. The history
// window, the sources window and the about box belong to the main window;
// the popup stands alone.
class OtherWindows {
public:
    virtual ~OtherWindows() = default;
    virtual void showHistory() = 0;
    virtual void showSources() = 0;
    virtual void showAbout() = 0;
    // The latest-news popup.
    virtual void showPopup() = 0;
    // Closes the popup, the history window, the about box and the sources
    // window, in that order; a window that is not open is passed over.
    virtual void closeAll() = 0;
};

} // namespace hyt
