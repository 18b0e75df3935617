#pragma once

#include <QFont>
#include <QStringList>

namespace hyt {

// The windows' "宋体", or the CJK font the system has in its place.
class SongFont {
public:
    static QFont font(qreal pointSize)
    {
        QFont font;
        font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Zen Hei"),
                          QStringLiteral("Noto Sans CJK SC")});
        font.setPointSizeF(pointSize);
        return font;
    }
};

} // namespace hyt
