#pragma once

#include "skin/SkinHandler.h"

class QImage;

namespace hyt {

// Push buttons: four ready faces (HDC0 … HDC3), rendered at attach, on resize,
// on focus changes and when caption, font or pixel ratio changed since; the
// button shows one image, into which each 15 ms fade step blends the face of
// OLDSTATE at ALPHALEVEL, then +3, until after the step at 255. A press, space
// down or a drag off the held button shows its face whole at once; hover,
// release, leave and focus changes fade. The button is clipped to a rectangle
// without its four corner pixels. Its own behaviour (clicks, keys, default
// button) stays; only its painting is the skin's.
//
// Two rules differ from blending at every paint: a paint shows the image as it
// stands and does not cut a running fade (on Qt every fade step is a paint);
// enabling or disabling shows the new face whole.
class PushButtonHandler : public SkinHandler {
public:
    bool owns(SkinClassGroup group) const override;
    void attach(QWidget &widget, SkinState &state) override;
    void detach(QWidget &widget, SkinState &state) override;
    bool event(QWidget &widget, QEvent &event, SkinState &state) override;

    static constexpr int FadeInterval = 15;
    static constexpr int FadeStep = 3;

private:
    static void render(QWidget &widget, SkinState &state, bool focused);
    static void show(QWidget &widget, SkinState &state); // blends the face at ALPHALEVEL
    static void fadeStep(QWidget &widget, SkinState &state);
    static int startFade(QWidget &widget, SkinState &state);
    static bool stopFade(QWidget &widget, SkinState &state);
    static bool mouse(QWidget &widget, QEvent &event, SkinState &state);
    static bool key(QWidget &widget, QEvent &event, SkinState &state);
};

} // namespace hyt
