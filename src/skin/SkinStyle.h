#pragma once

#include <QProxyStyle>

#include <memory>
#include <vector>

namespace hyt {

class SkinHandler;

// The style every attached widget is given. It wraps a private copy of the
// application's style (a proxy over the application's own style object would
// take it over, and deleting the proxy would then crash) and asks the skin's
// families first, in their order, for every element; what no family draws or
// answers is the base style's.
class SkinStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit SkinStyle(const std::vector<std::unique_ptr<SkinHandler>> &families);

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption *option, const QWidget *widget) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
                         const QWidget *widget) const override;
    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex *option, const QPoint &pos,
                                     const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;

private:
    const std::vector<std::unique_ptr<SkinHandler>> &m_families;
};

} // namespace hyt
