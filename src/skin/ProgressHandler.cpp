/*
 * Draws a progress bar from nested flat boxes: frame, white ground, then the filled part. The
 * position is first cut to a whole step of Scale and only then turned into pixels, so the length
 * is rounded twice.
 */
#include "skin/ProgressHandler.h"

#include "skin/HalfToEven.h"
#include "skin/SkinColours.h"
#include "skin/SkinDrawing.h"
#include "skin/SkinEngine.h"
#include "skin/SkinState.h"

#include <QPainter>
#include <QStyleOptionProgressBar>

#include <algorithm>

namespace hyt {

namespace {

// The filled fraction: the bar's position on the scale of 30,000, over 30,000.
float filled(const QStyleOptionProgressBar &bar)
{
    // Widened first, since maximum less minimum can overflow an int.
    const qint64 span = qint64(bar.maximum) - bar.minimum;
    // An empty range, such as 0 to 0, shows an empty bar and avoids dividing by zero.
    if (span <= 0)
        return 0;
    // A progress below the minimum, as after a reset, counts as 0.
    const qint64 done = std::clamp<qint64>(qint64(bar.progress) - bar.minimum, 0, span);
    // With range 0 to 7 and progress 1, 30000 / 7 is cut to 4285, a fraction of about 0.1428.
    const int position = int(done * ProgressHandler::Scale / span);
    return float(position) / float(ProgressHandler::Scale);
}

} // namespace

bool ProgressHandler::owns(SkinClassGroup group) const
{
    return group == SkinClassGroup::ProgressBar;
}

bool ProgressHandler::drawControl(QStyle::ControlElement element, const QStyleOption *option, QPainter *painter,
                                  const QWidget *widget, const SkinStyle &) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionProgressBar *>(option);
    const SkinState *state = SkinEngine::stateOf(widget);
    if (element != QStyle::CE_ProgressBar || !bar || !state || state->group() != SkinClassGroup::ProgressBar)
        return false;
    const QRect &r = option->rect;
    FillBox(*painter, r.x(), r.y(), r.width(), r.height(), QColor::fromRgb(BorderColour));
    FillBox(*painter, r.x() + 1, r.y() + 1, r.width() - 2, r.height() - 2, QColor::fromRgb(SkinWhite));
    // One pixel of frame and one of white stay round the fill.
    const QRect client = r.adjusted(Edge, Edge, -Edge, -Edge);
    const float f = filled(*bar);
    if (f == 0 || client.isEmpty())
        return true;
    const QColor fill = QColor::fromRgb(ProgressColour);
    if (bar->state & QStyle::State_Horizontal) {
        // Half of 5 pixels is 2.5, which rounds to 2.
        FillBox(*painter, client.x(), client.y(), RoundToEven(f * client.width()), client.height(), fill);
    } else {
        // Measured from the bottom, so that the bar always reaches it.
        const int height = RoundToEven(f * client.height());
        FillBox(*painter, client.x(), client.bottom() + 1 - height, client.width(), height, fill);
    }
    return true;
}

} // namespace hyt
