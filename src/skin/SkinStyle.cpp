/*
 * Routes each overridden style call through the skin families, front to back, and stops at the
 * first that draws or answers. Drawing calls report this with a bool, the others with an optional,
 * and the family receives this style so that it can ask further questions. When none responds,
 * QProxyStyle forwards the call to the base style made in privateBaseStyle().
 */
#include "skin/SkinStyle.h"

#include "skin/SkinHandler.h"

#include <QApplication>
#include <QStyleFactory>

namespace hyt {

namespace {

// The factory builds a new object from the name of the application's style. QProxyStyle's
// constructor takes ownership of it, so nothing here deletes it.
QStyle *privateBaseStyle()
{
    return QStyleFactory::create(QApplication::style()->name());
}

} // namespace

// Only a reference to the vector is kept, so the vector must outlive the style.
SkinStyle::SkinStyle(const std::vector<std::unique_ptr<SkinHandler>> &families)
    : QProxyStyle(privateBaseStyle()), m_families(families)
{
}

void SkinStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                              const QWidget *widget) const
{
    for (const auto &family : m_families) {
        // A family that returns false should have painted nothing, since the next family or the
        // base style then draws the same element.
        if (family->drawPrimitive(element, option, painter, widget, *this))
            return;
    }
    // The qualified call matters: a plain drawPrimitive() would be this override again and never
    // end.
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void SkinStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                            const QWidget *widget) const
{
    for (const auto &family : m_families) {
        if (family->drawControl(element, option, painter, widget, *this))
            return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void SkinStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                   const QWidget *widget) const
{
    for (const auto &family : m_families) {
        if (family->drawComplexControl(control, option, painter, widget, *this))
            return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

int SkinStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    for (const auto &family : m_families) {
        // The test is whether an answer exists, not its value: a metric of 0 is returned as it is
        // and keeps the later families and the base style from being asked.
        if (const auto answer = family->pixelMetric(metric, option, widget, *this))
            return *answer;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QRect SkinStyle::subElementRect(SubElement element, const QStyleOption *option, const QWidget *widget) const
{
    for (const auto &family : m_families) {
        if (const auto answer = family->subElementRect(element, option, widget, *this))
            return *answer;
    }
    return QProxyStyle::subElementRect(element, option, widget);
}

QRect SkinStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
                                const QWidget *widget) const
{
    for (const auto &family : m_families) {
        if (const auto answer = family->subControlRect(control, option, subControl, widget, *this))
            return *answer;
    }
    return QProxyStyle::subControlRect(control, option, subControl, widget);
}

QStyle::SubControl SkinStyle::hitTestComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                                    const QPoint &pos, const QWidget *widget) const
{
    for (const auto &family : m_families) {
        // SC_None is an answer too: it says that the position hits no sub-control and ends the
        // search.
        if (const auto answer = family->hitTestComplexControl(control, option, pos, widget, *this))
            return *answer;
    }
    return QProxyStyle::hitTestComplexControl(control, option, pos, widget);
}

QSize SkinStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                  const QWidget *widget) const
{
    for (const auto &family : m_families) {
        if (const auto answer = family->sizeFromContents(type, option, size, widget, *this))
            return *answer;
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

int SkinStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                         QStyleHintReturn *returnData) const
{
    for (const auto &family : m_families) {
        // Families are not given returnData, so a hint that needs more than an int has to be left
        // to the base style, which does receive it.
        if (const auto answer = family->styleHint(hint, option, widget, *this))
            return *answer;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace hyt
