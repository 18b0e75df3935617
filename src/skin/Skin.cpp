/*
 * Forwards the skin's free functions to SkinEngine::instance(), which does the work and keeps the
 * counts, so windows can use the skin without knowing the engine.
 */
#include "skin/Skin.h"

#include "skin/SkinEngine.h"

namespace hyt {

int SkinWindow(QWidget *window)
{
    return SkinEngine::instance().skinWindow(window);
}

int AttachSkin(QWidget *widget)
{
    return SkinEngine::instance().attach(widget);
}

int DetachSkin(QWidget *widget)
{
    return SkinEngine::instance().detach(widget);
}

int SkinnedWindowCount()
{
    return SkinEngine::instance().windowCount();
}

bool SkinsBuilt()
{
    return SkinEngine::instance().skinsBuilt();
}

} // namespace hyt
