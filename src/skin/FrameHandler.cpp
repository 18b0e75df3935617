/*
 * Replaces sunken edges with a flat one-pixel line on line edits, framed panels, spin boxes and
 * date boxes. Each draw method checks that the widget is attached and the option is of the
 * expected kind, and returns false to decline the drawing. A framed control it does take ends in
 * drawFlatEdge, which paints over the edge, so anything meant to lie underneath has to be drawn
 * first.
 */
#include "skin/FrameHandler.h"

#include "skin/SkinColours.h"
#include "skin/SkinDrawing.h"
#include "skin/SkinEngine.h"
#include "skin/SkinStyle.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QFrame>
#include <QPainter>
#include <QStyleOption>

#include <algorithm>

namespace hyt {

namespace {

// A date picker's client edge, as wide as a text box's.
constexpr int DateBoxEdge = 2;

// Raised and plain frames, and shapes such as Box or the lines, fail here and get no flat edge.
bool sunkenShape(const QStyleOptionFrame &frame)
{
    if (!(frame.state & QStyle::State_Sunken))
        return false;
    return frame.frameShape == QFrame::StyledPanel || frame.frameShape == QFrame::Panel ||
           frame.frameShape == QFrame::WinPanel;
}

// The colour the control's inside is painted in.
QColor backgroundOf(const QWidget *widget, const QStyleOption &option)
{
    // A scroll area's contents are painted in its viewport, which may have its own palette and
    // background role.
    if (const auto *area = qobject_cast<const QAbstractScrollArea *>(widget)) {
        const QWidget *viewport = area->viewport();
        return viewport->palette().color(viewport->backgroundRole());
    }
    if (widget)
        return widget->palette().color(widget->backgroundRole());
    return option.palette.color(QPalette::Base);
}

} // namespace

void FrameHandler::drawFlatEdge(QPainter &painter, const QRect &box, int edge, bool enabled,
                                const QColor &background)
{
    // The line is not counted in edge: at edge 2 a 100 × 22 box gets the line, then background
    // rings of 98 × 20 and 96 × 18; at 0 it gets only the line.
    FrameBox(painter, box.x(), box.y(), box.width(), box.height(), QColor::fromRgb(FrameColour(enabled)));
    for (int l = 1; l <= edge; ++l)
        FrameBox(painter, box.x() + l, box.y() + l, box.width() - 2 * l, box.height() - 2 * l, background);
}

bool FrameHandler::drawPrimitive(QStyle::PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                 const QWidget *widget, const SkinStyle &) const
{
    if (element != QStyle::PE_PanelLineEdit || !SkinEngine::stateOf(widget))
        return false;
    const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
    // A line width of zero or less means no frame, and such a line edit is declined.
    if (!frame || frame->lineWidth <= 0)
        return false;
    const QColor base = frame->palette.color(QPalette::Base);
    painter->fillRect(option->rect, base);
    drawFlatEdge(*painter, option->rect, frame->lineWidth, option->state & QStyle::State_Enabled, base);
    return true;
}

bool FrameHandler::drawControl(QStyle::ControlElement element, const QStyleOption *option, QPainter *painter,
                               const QWidget *widget, const SkinStyle &) const
{
    if (element != QStyle::CE_ShapedFrame || !SkinEngine::stateOf(widget))
        return false;
    const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
    if (!frame || !sunkenShape(*frame))
        return false;
    const auto *qframe = qobject_cast<const QFrame *>(widget);
    // frameWidth() is the width the QFrame really reserves; for any other widget the option's line
    // width serves.
    const int edge = qframe ? qframe->frameWidth() : frame->lineWidth;
    drawFlatEdge(*painter, option->rect, edge, option->state & QStyle::State_Enabled, backgroundOf(widget, *option));
    return true;
}

bool FrameHandler::drawComplexControl(QStyle::ComplexControl control, const QStyleOptionComplex *option,
                                      QPainter *painter, const QWidget *widget, const SkinStyle &style) const
{
    if (control == QStyle::CC_ComboBox)
        return drawDateBox(option, painter, widget, style);
    const auto *spin = qstyleoption_cast<const QStyleOptionSpinBox *>(option);
    if (control != QStyle::CC_SpinBox || !spin || !spin->frame || !SkinEngine::stateOf(widget))
        return false;
    // The arrows stay the base style's; only the edge around them is flat.
    style.baseStyle()->drawComplexControl(control, option, painter, widget);
    // However wide the base style's frame is, at most one background ring follows the line: 3
    // gives 1, and 0 gives the line alone.
    const int edge = style.baseStyle()->pixelMetric(QStyle::PM_SpinBoxFrameWidth, option, widget);
    drawFlatEdge(*painter, option->rect, std::min(edge, 1), option->state & QStyle::State_Enabled,
                 option->palette.color(QPalette::Base));
    return true;
}

// The date box belongs to no group: its button, separator and arrow are the
// base style's, and only its sunken edge turns flat.
bool FrameHandler::drawDateBox(const QStyleOptionComplex *option, QPainter *painter, const QWidget *widget,
                               const SkinStyle &style)
{
    const auto *box = qstyleoption_cast<const QStyleOptionComboBox *>(option);
    // A real QComboBox is refused here, as ComboBoxHandler has its own drawing for it.
    if (!box || qobject_cast<const QComboBox *>(widget) || !SkinEngine::stateOf(widget))
        return false;
    style.baseStyle()->drawComplexControl(QStyle::CC_ComboBox, option, painter, widget);
    // Without a frame the base style's drawing stands as it is, and the box still counts as drawn.
    if (box->frame)
        drawFlatEdge(*painter, option->rect, DateBoxEdge, option->state & QStyle::State_Enabled,
                     option->palette.color(QPalette::Base));
    return true;
}

} // namespace hyt
