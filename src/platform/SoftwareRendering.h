#pragma once

namespace hyt {

// How the program draws where the machine has no GPU. There, OpenGL is a
// software rasteriser: loading it alone costs the program tens of megabytes,
// and a window holding the web pane is composed through it on every resize.
// Qt Quick's own software renderer draws the pane instead, and the web engine
// renders without a GPU process; Qt's notes that it found no OpenGL stay out
// of the terminal. Settings the user made in the environment are kept.
class SoftwareRendering {
public:
    // Before the application object exists: the software path, or else
    // OpenGL contexts shared as the web engine wants them.
    static void chooseBeforeApplication();
};

} // namespace hyt
