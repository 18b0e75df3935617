#pragma once

#include <QRect>
#include <QtMath>

namespace hyt {

// Design places and sizes are in twips: 15 to a pixel at 96 dots per inch.
class Twips {
public:
    static constexpr int kPerPixel = 15;

    static int px(int twips) { return qRound(double(twips) / kPerPixel); }
    static QRect rect(int left, int top, int width, int height) { return {px(left), px(top), px(width), px(height)}; }
};

} // namespace hyt
