/*
 * Gives skinned check boxes and option buttons their hover, pressed and focus look. event turns
 * mouse, key and focus events into a visual state, paintBox stores that state in the widget's
 * SkinState and asks for a repaint, and drawPrimitive reads it back to choose the picture. One set
 * of geometry helpers serves both the drawing and the rectangles reported to Qt, so the two stay
 * in step. The style hooks answer only for widgets of the two groups and otherwise return false or
 * no value.
 */
#include "skin/CheckBoxHandler.h"

#include "skin/CheckBoxPainter.h"
#include "skin/HalfToEven.h"
#include "skin/SkinEngine.h"
#include "skin/SkinState.h"
#include "skin/SkinStyle.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QStyleOption>

namespace hyt {

namespace {

// The states stored under OldState and handed to the painters. Disabled is not among them; it
// travels as a separate flag.
constexpr int Normal = 0;
constexpr int Hot = 1;
constexpr int Pressed = 2;

// The box of the menu check mark at 96 dpi, scaled with the logical dpi.
constexpr int IndicatorAt96Dpi = 13;

class BoxData : public SkinFamilyData {
public:
    // The widget's own setting from before attach, which detach puts back.
    bool hadMouseTracking = false;
};

bool isBox(const QWidget *widget)
{
    // A widget without a SkinState is not a box, so a true result also tells callers that stateOf
    // is not null.
    const SkinState *state = SkinEngine::stateOf(widget);
    return state && (state->group() == SkinClassGroup::CheckBox || state->group() == SkinClassGroup::OptionButton);
}

bool isOption(const QWidget &widget)
{
    const SkinState *state = SkinEngine::stateOf(&widget);
    return state && state->group() == SkinClassGroup::OptionButton;
}

int indicatorSize(const QWidget *widget)
{
    const int dpi = widget ? widget->logicalDpiX() : 96;
    // Dividing by 96.0 keeps the fraction for the rounding: 120 dpi gives 16.25 and so 16 pixels.
    // Without a widget the size stays 13.
    return RoundToEven(IndicatorAt96Dpi * dpi / 96.0);
}

QRect indicatorRect(const QStyleOption &option, const QWidget *widget)
{
    const int cx = indicatorSize(widget);
    const int cy = cx;
    const QRect &r = option.rect;
    // The box sits at the leading edge, centred in height: 21 rows with a box of 13 leave 8, so it
    // starts 4 down. visualRect mirrors it to the right edge in a right-to-left layout.
    return QStyle::visualRect(option.direction, r, QRect(r.x(), r.y() + HalfToEven(r.height() - cy), cx, cy));
}

QRect contentsRect(const QStyleOption &option, const QWidget *widget, const SkinStyle &style)
{
    const QRect &r = option.rect;
    // The gap comes from the base style, while the box width is the skin's, so the label starts
    // right after the box that is really drawn.
    const int left = indicatorSize(widget) + style.baseStyle()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, widget);
    return QStyle::visualRect(option.direction, r, QRect(r.x() + left, r.y(), r.width() - left, r.height()));
}

QRect focusRect(const QStyleOption &option, const QWidget *widget, const SkinStyle &style)
{
    const auto *button = qstyleoption_cast<const QStyleOptionButton *>(&option);
    const QRect contents = contentsRect(option, widget, style);
    // Without a caption the focus mark goes inside the box, one pixel in on each side: 13 pixels
    // become 11.
    if (!button || button->text.isEmpty())
        return indicatorRect(option, widget).adjusted(1, 1, -1, -1);
    const QRect text = option.fontMetrics.boundingRect(contents, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic,
                                                       button->text);
    // The mark stands 2 pixels off the text at the sides and 1 above and below, cut to the widget
    // so it is not drawn outside.
    return text.adjusted(-2, -1, 2, 1) & option.rect;
}

int checkValue(const QStyleOption &option)
{
    // Asked first, so that the partly checked state wins over On.
    if (option.state & QStyle::State_NoChange)
        return 2;
    return (option.state & QStyle::State_On) ? 1 : 0;
}

bool isBoxElement(QStyle::SubElement element)
{
    // subElementRect answers what its switch does not name with the click rectangle, so any
    // element that is not a box part must be turned away here.
    switch (element) {
    case QStyle::SE_CheckBoxIndicator:
    case QStyle::SE_CheckBoxContents:
    case QStyle::SE_CheckBoxFocusRect:
    case QStyle::SE_CheckBoxClickRect:
    case QStyle::SE_RadioButtonIndicator:
    case QStyle::SE_RadioButtonContents:
    case QStyle::SE_RadioButtonFocusRect:
    case QStyle::SE_RadioButtonClickRect:
        return true;
    default:
        return false;
    }
}

} // namespace

bool CheckBoxHandler::owns(SkinClassGroup group) const
{
    return group == SkinClassGroup::CheckBox || group == SkinClassGroup::OptionButton;
}

void CheckBoxHandler::attach(QWidget &widget, SkinState &state)
{
    auto data = std::make_unique<BoxData>();
    // Read before tracking is switched on below; read afterwards, it would always be true and
    // detach could not restore the widget.
    data->hadMouseTracking = widget.hasMouseTracking();
    state.setData(std::move(data));
    // Hover is read from moves without a button, which Qt sends only when tracking.
    widget.setMouseTracking(true);
    state.set(SkinValue::MouseFlag, 0);
    state.set(SkinValue::OldState, Normal);
}

void CheckBoxHandler::detach(QWidget &widget, SkinState &state)
{
    if (const auto *data = state.data<BoxData>())
        widget.setMouseTracking(data->hadMouseTracking);
}

int CheckBoxHandler::paintBox(QWidget &widget, int state, bool forced)
{
    SkinState *entry = SkinEngine::stateOf(&widget);
    // The isBox test comes first because it proves entry is not null before it is used. Without
    // forced, an unchanged state costs no repaint.
    if (!isBox(&widget) || (state == entry->get(SkinValue::OldState) && !forced))
        return 0;
    // Stored before the update is asked for: update() only schedules the paint, which later reads
    // this value. The result is 1 when a repaint was requested, otherwise 0.
    entry->set(SkinValue::OldState, state);
    widget.update();
    return 1;
}

void CheckBoxHandler::refresh(QWidget &widget, SkinState &)
{
    // Forced, because the stored state may already be Normal and the widget would then not be
    // redrawn.
    paintBox(widget, Normal, true);
}

bool CheckBoxHandler::event(QWidget &widget, QEvent &event, SkinState &state)
{
    switch (event.type()) {
    case QEvent::MouseMove: {
        state.set(SkinValue::MouseFlag, 1);
        // Moving with the left button down keeps the pressed look instead of falling back to hot.
        const bool held = static_cast<QMouseEvent &>(event).buttons() & Qt::LeftButton;
        paintBox(widget, held ? Pressed : Hot, true);
        break;
    }
    case QEvent::Leave:
        state.set(SkinValue::MouseFlag, 0);
        paintBox(widget, Normal, false);
        break;
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent &>(event).button() == Qt::LeftButton)
            paintBox(widget, Pressed, false);
        break;
    case QEvent::MouseButtonRelease:
        // The look returns to Normal even with the mouse still over the widget; the next move
        // makes it hot again.
        if (static_cast<QMouseEvent &>(event).button() == Qt::LeftButton)
            paintBox(widget, Normal, false);
        break;
    case QEvent::KeyPress:
        // A held key repeats this event, but the unforced call ignores the repeats once the state
        // is Pressed.
        if (static_cast<QKeyEvent &>(event).key() == Qt::Key_Space)
            paintBox(widget, Pressed, false);
        break;
    case QEvent::KeyRelease: {
        // X11 repeats a held key as release and press pairs: only the real release counts.
        const auto &key = static_cast<QKeyEvent &>(event);
        if (key.key() == Qt::Key_Space && !key.isAutoRepeat())
            paintBox(widget, Normal, false);
        break;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // Option buttons repaint as Normal on each focus change; a check box keeps the state it
        // had.
        if (isOption(widget))
            paintBox(widget, Normal, true);
        break;
    default:
        break;
    }
    // The event is not consumed, so Qt still does the toggling and the clicks; only the look is
    // tracked here.
    return false;
}

bool CheckBoxHandler::drawPrimitive(QStyle::PrimitiveElement element, const QStyleOption *option,
                                    QPainter *painter, const QWidget *widget, const SkinStyle &) const
{
    if ((element != QStyle::PE_IndicatorCheckBox && element != QStyle::PE_IndicatorRadioButton) || !option ||
        !isBox(widget))
        return false;
    const int state = SkinEngine::stateOf(widget)->get(SkinValue::OldState);
    const bool enabled = option->state & QStyle::State_Enabled;
    painter->save();
    // Scaled skin pixels keep hard edges without smoothing. The surrounding save and restore keep
    // the hint from reaching the caller's later drawing.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (element == QStyle::PE_IndicatorCheckBox)
        PaintCheckBox(*painter, option->rect, state, checkValue(*option), enabled, SkinEngine::bitmaps());
    else
        PaintOptionButton(*painter, option->rect, state, checkValue(*option), enabled, SkinEngine::bitmaps());
    painter->restore();
    return true;
}

bool CheckBoxHandler::drawControl(QStyle::ControlElement element, const QStyleOption *option, QPainter *painter,
                                  const QWidget *widget, const SkinStyle &style) const
{
    // The base style would place the parts by its own rectangles, not the skin's.
    const bool check = element == QStyle::CE_CheckBox;
    if ((!check && element != QStyle::CE_RadioButton) || !isBox(widget))
        return false;
    const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
    if (!button)
        return false;
    // A copy, so that its rectangle can change for each part while the caller's option stays whole
    // for the geometry helpers.
    QStyleOptionButton part = *button;
    part.rect = indicatorRect(*option, widget);
    // Drawn through proxy() so that a style wrapped around this one can still take part.
    style.proxy()->drawPrimitive(check ? QStyle::PE_IndicatorCheckBox : QStyle::PE_IndicatorRadioButton, &part,
                                 painter, widget);
    part.rect = contentsRect(*option, widget, style);
    style.proxy()->drawControl(check ? QStyle::CE_CheckBoxLabel : QStyle::CE_RadioButtonLabel, &part, painter,
                               widget);
    // Drawn last, so that the mark lies on top of the label.
    if (button->state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Takes over the button's state, palette and direction; the rectangle is then replaced by
        // that of the mark.
        focus.QStyleOption::operator=(*button);
        focus.rect = focusRect(*option, widget, style);
        style.proxy()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
    return true;
}

std::optional<int> CheckBoxHandler::pixelMetric(QStyle::PixelMetric metric, const QStyleOption *,
                                                const QWidget *widget, const SkinStyle &) const
{
    switch (metric) {
    case QStyle::PM_IndicatorWidth:
    case QStyle::PM_IndicatorHeight:
    case QStyle::PM_ExclusiveIndicatorWidth:
    case QStyle::PM_ExclusiveIndicatorHeight:
        // The same size the drawing uses, so layouts reserve just the room the box takes. No value
        // leaves the metric to the caller's default.
        if (isBox(widget))
            return indicatorSize(widget);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::optional<QRect> CheckBoxHandler::subElementRect(QStyle::SubElement element, const QStyleOption *option,
                                                     const QWidget *widget, const SkinStyle &style) const
{
    if (!option || !isBox(widget) || !isBoxElement(element))
        return std::nullopt;
    switch (element) {
    case QStyle::SE_CheckBoxIndicator:
    case QStyle::SE_RadioButtonIndicator:
        return indicatorRect(*option, widget);
    case QStyle::SE_CheckBoxContents:
    case QStyle::SE_RadioButtonContents:
        return contentsRect(*option, widget, style);
    case QStyle::SE_CheckBoxFocusRect:
    case QStyle::SE_RadioButtonFocusRect:
        return focusRect(*option, widget, style);
    default:
        // The click rectangles: box and focus mark joined, so the empty space beyond the caption
        // of a wide widget does not react to the mouse.
        return indicatorRect(*option, widget) | focusRect(*option, widget, style);
    }
}

} // namespace hyt
