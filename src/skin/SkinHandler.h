#pragma once

#include "skin/SkinClassGroup.h"

#include <QRect>
#include <QSize>
#include <QStyle>

#include <optional>

class QEvent;
class QPainter;
class QStyleOption;
class QStyleOptionComplex;
class QWidget;

namespace hyt {

class SkinState;
class SkinStyle;

// One family of skinned controls (push buttons, check and option boxes, combo
// boxes, headers, frames, progress bars): one class, one file.
//
// How the engine uses a family:
// - Events. For a widget of a group the family claims (owns), the engine calls
//   attach() once, when the widget has its table entry and before it gets the
//   skin's style; event() for every event before the widget sees it; refresh()
//   after a left-button release anywhere under the same parent; detach() when the
//   skin is taken off a living widget. A destroyed widget gets no call: whatever
//   the family keeps lives in its SkinState (values, surfaces, family data) and
//   goes with the entry. A family sets its values in attach(); the engine removes
//   every value and surface the entry mirrored at detach.
// - Painting. Qt paints only inside paint events, so a family that "draws now"
//   sets its state and calls update(); the paint then draws from the recorded
//   state and the control's live state. Events a family consumes (event()
//   returns true) never reach the widget.
// - Style. SkinStyle asks every family in turn, whatever the widget's group,
//   before its base style: the first that returns true (or a value) has drawn
//   or answered. A family answers only for the elements it owns (a frame is
//   owned by the frames family on any widget) and for widgets the engine has
//   attached (SkinEngine::stateOf gives their entry; the widget may be null).
//   The style passed in is the proxy: call style.baseStyle() for the
//   platform's own drawing, or style.proxy() for metrics that other families
//   may change.
// - Bitmaps. SkinEngine::bitmaps() holds the five skins while any window is
//   skinned; they may be null in a family's calls, which then draws nothing.
class SkinHandler {
public:
    virtual ~SkinHandler() = default;

    // Whether this family handles the events of the widgets of a class group;
    // a family that only draws through the style owns none.
    virtual bool owns(SkinClassGroup) const { return false; }

    virtual void attach(QWidget &, SkinState &) {}
    virtual void detach(QWidget &, SkinState &) {}
    // Returns true when the event is taken and must not reach the widget.
    virtual bool event(QWidget &, QEvent &, SkinState &) { return false; }
    virtual void refresh(QWidget &, SkinState &) {}

    virtual bool drawPrimitive(QStyle::PrimitiveElement, const QStyleOption *, QPainter *, const QWidget *,
                               const SkinStyle &) const
    {
        return false;
    }
    virtual bool drawControl(QStyle::ControlElement, const QStyleOption *, QPainter *, const QWidget *,
                             const SkinStyle &) const
    {
        return false;
    }
    virtual bool drawComplexControl(QStyle::ComplexControl, const QStyleOptionComplex *, QPainter *,
                                    const QWidget *, const SkinStyle &) const
    {
        return false;
    }
    virtual std::optional<int> pixelMetric(QStyle::PixelMetric, const QStyleOption *, const QWidget *,
                                           const SkinStyle &) const
    {
        return std::nullopt;
    }
    virtual std::optional<QRect> subElementRect(QStyle::SubElement, const QStyleOption *, const QWidget *,
                                                const SkinStyle &) const
    {
        return std::nullopt;
    }
    virtual std::optional<QRect> subControlRect(QStyle::ComplexControl, const QStyleOptionComplex *,
                                                QStyle::SubControl, const QWidget *, const SkinStyle &) const
    {
        return std::nullopt;
    }
    virtual std::optional<QStyle::SubControl> hitTestComplexControl(QStyle::ComplexControl,
                                                                    const QStyleOptionComplex *, const QPoint &,
                                                                    const QWidget *, const SkinStyle &) const
    {
        return std::nullopt;
    }
    virtual std::optional<QSize> sizeFromContents(QStyle::ContentsType, const QStyleOption *, const QSize &,
                                                  const QWidget *, const SkinStyle &) const
    {
        return std::nullopt;
    }
    virtual std::optional<int> styleHint(QStyle::StyleHint, const QStyleOption *, const QWidget *,
                                         const SkinStyle &) const
    {
        return std::nullopt;
    }
};

} // namespace hyt
