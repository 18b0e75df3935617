#pragma once

namespace hyt {

// Where the blinking shows: the tray makes picture `index` of the main
// window's two tray looks (0 the program's icon, 1 the alternate) its icon.
class TrayIconSwitch {
public:
    virtual ~TrayIconSwitch() = default;
    virtual void TraySetIcon(int pictureIndex) = 0;
};

} // namespace hyt
