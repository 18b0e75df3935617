/*
 * Gives combo boxes a flat field and drop-down button, and their open lists a matching edge. Mouse
 * events, from the combo or through a filter on its line edit, become a button state, which
 * paintButton records under OldState before asking for a redraw; the later paint reads it back
 * from there. An open list overrides the mouse and keeps the button pressed, and its hiding starts
 * a delayed look at the cursor. Drawing, hit testing and layout all build on the scroll bar width,
 * so the three have to change together.
 */
#include "skin/ComboBoxHandler.h"

#include "skin/HalfToEven.h"
#include "skin/SkinColours.h"
#include "skin/SkinDrawing.h"
#include "skin/SkinEngine.h"
#include "skin/SkinState.h"
#include "skin/SkinStyle.h"
#include "skin/SkinSurface.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QFrame>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionComboBox>
#include <QTimer>

namespace hyt {

namespace {

constexpr int Normal = 0;
constexpr int Hot = 1;
constexpr int Pressed = 2;

// Each face is 4 × 18; with margins of 2 on the left and 1 on the other sides, one column and 16
// rows remain as the middle that stretches.
constexpr QRect HotFace{0, 0, 4, 18};
constexpr QRect PressedFace{4, 0, 4, 18};
constexpr QMargins FaceMargins{2, 1, 1, 1};
constexpr QRect Arrow{8, 0, 7, 4};
constexpr QRect PaleArrow{8, 4, 7, 4};

// The drop-down list's edge: the frame and the white ring.
constexpr int ListEdge = 2;

int buttonWidth(const QWidget *widget, const SkinStyle &style)
{
    return style.baseStyle()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, widget);
}

int buttonWidth(const QComboBox &combo)
{
    const auto *style = qobject_cast<const SkinStyle *>(combo.style());
    return style ? buttonWidth(&combo, *style) : combo.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &combo);
}

// True only for an attached widget of the ComboBox group that really is a QComboBox; callers use
// the state entry without a null test after it.
bool isCombo(const QWidget *widget)
{
    const SkinState *state = SkinEngine::stateOf(widget);
    return state && state->group() == SkinClassGroup::ComboBox && qobject_cast<const QComboBox *>(widget);
}

bool dropped(const QComboBox &combo)
{
    return combo.view() && combo.view()->isVisible();
}

// Both ends count. For a 100 × 22 combo with v = 17 the zone is x 81 to 98 and y 2 to 20: the
// columns are those drawButton paints, the rows start one lower.
bool inButtonZone(const QComboBox &combo, const QPoint &pos)
{
    const int w = combo.width();
    const int h = combo.height();
    const int v = buttonWidth(combo);
    return pos.x() >= w - v - 2 && pos.x() <= w - 2 && pos.y() >= 2 && pos.y() <= h - 2;
}

// The state a move of the mouse gives the button.
int moveState(const QComboBox &combo, const QPoint &pos, Qt::MouseButtons buttons)
{
    if (combo.isEditable() && !inButtonZone(combo, pos))
        return Normal;
    return (buttons & Qt::LeftButton) ? Pressed : Hot;
}

void drawButton(QPainter &painter, const QRect &control, int state, bool enabled, int v)
{
    const QRect zone(control.right() + 1 - v - 2, control.top() + 1, v + 1, control.height() - 2);
    const SkinBitmaps &skins = SkinEngine::bitmaps();
    if (state == Normal)
        FillBox(painter, zone.x(), zone.y(), zone.width(), zone.height(), QColor::fromRgb(SkinWhite));
    else if (state == Hot)
        DrawSliced(painter, zone, skins.comboParts, HotFace, FaceMargins);
    else if (state == Pressed)
        DrawSliced(painter, zone, skins.comboParts, PressedFace, FaceMargins);
    // The zone is v + 1 by height - 2 and the arrow 7 × 4, so the free space is v - 6 by height -
    // 6; with v = 17 the arrow starts 6 in (5.5 to the even pixel).
    BlitTransparent(painter, zone.x() + HalfToEven(v - 6), zone.y() + HalfToEven(control.height() - 6),
                    skins.comboParts, enabled ? Arrow : PaleArrow, KeyColour);
}

// Watches the line edit of an editable combo: the mouse over the text part is
// over the combo, but Qt tells only the line edit.
class ComboData : public QObject, public SkinFamilyData {
public:
    // The tracking flag is read here, so the object must be built before attach turns tracking on.
    explicit ComboData(QComboBox &combo) : m_combo(&combo), m_hadMouseTracking(combo.hasMouseTracking()) {}

    bool hadMouseTracking() const { return m_hadMouseTracking; }

    // Moves the filter to another line edit, or to none for null. The same edit again changes
    // nothing, which lets comboEvent call this on every event; m_edit clears itself when the edit
    // is destroyed.
    void watch(QLineEdit *edit)
    {
        if (edit == m_edit)
            return;
        if (m_edit)
            m_edit->removeEventFilter(this);
        m_edit = edit;
        if (m_edit)
            m_edit->installEventFilter(this);
    }

protected:
    // Returns false in every case, so the line edit still handles its own event.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_edit || !m_combo || (event->type() != QEvent::MouseMove && event->type() != QEvent::Enter))
            return false;
        SkinState *state = SkinEngine::stateOf(m_combo);
        if (!state)
            return false;
        QPoint pos;
        Qt::MouseButtons buttons;
        if (event->type() == QEvent::Enter) {
            pos = static_cast<QEnterEvent *>(event)->position().toPoint();
        } else {
            pos = static_cast<QMouseEvent *>(event)->position().toPoint();
            buttons = static_cast<QMouseEvent *>(event)->buttons();
        }
        state->set(SkinValue::MouseFlag, 1);
        // The position arrives in the line edit's coordinates, while moveState expects the
        // combo's. An enter is taken as having no buttons, so it gives hot or normal.
        ComboBoxHandler::paintButton(*m_combo, moveState(*m_combo, m_edit->mapTo(m_combo, pos), buttons), false);
        return false;
    }

private:
    QPointer<QComboBox> m_combo;
    QPointer<QLineEdit> m_edit;
    bool m_hadMouseTracking;
};

class ListData : public SkinFamilyData {
public:
    bool painting = false;
};

// After the list closed: the state the mouse's place gives, as a move or a leave would.
void retake(QComboBox &combo)
{
    // This runs from a timer, by which time the combo may be detached or its list open again.
    SkinState *state = SkinEngine::stateOf(&combo);
    if (!state || dropped(combo))
        return;
    const QPoint pos = combo.mapFromGlobal(QCursor::pos());
    if (combo.rect().contains(pos)) {
        ComboBoxHandler::paintButton(combo, moveState(combo, pos, Qt::NoButton), false);
    } else {
        state->set(SkinValue::MouseFlag, 0);
        ComboBoxHandler::paintButton(combo, Normal, false);
    }
}

} // namespace

// DriveList and DataList are owned too, but isCombo refuses them, so the button drawing and layout
// here pass them by.
bool ComboBoxHandler::owns(SkinClassGroup group) const
{
    return group == SkinClassGroup::ComboBox || group == SkinClassGroup::DriveList ||
           group == SkinClassGroup::DropDownList || group == SkinClassGroup::DataList;
}

void ComboBoxHandler::attach(QWidget &widget, SkinState &state)
{
    if (state.group() == SkinClassGroup::DropDownList) {
        state.setData(std::make_unique<ListData>());
        // Attached as it opens, its height made for the narrower edge: room for the wider one.
        const auto *frame = qobject_cast<const QFrame *>(&widget);
        // A frame 1 wide gives grow = 1 and a list 2 taller, one pixel each for top and bottom; a
        // frame already 2 wide changes nothing.
        const int grow = frame ? ListEdge - frame->frameWidth() : 0;
        if (grow > 0 && widget.isVisible())
            widget.resize(widget.width(), widget.height() + 2 * grow);
        return;
    }
    auto *combo = qobject_cast<QComboBox *>(&widget);
    if (!combo)
        return;
    auto data = std::make_unique<ComboData>(*combo);
    data->watch(combo->lineEdit());
    state.setData(std::move(data));
    // Hover is read from moves without a button, which Qt sends only when tracking.
    combo->setMouseTracking(true);
    state.set(SkinValue::MouseFlag, 0);
    state.set(SkinValue::OldState, Normal);
}

// Puts back the tracking the combo had before attach. A drop-down list carries ListData, fails the
// cast and is left as it is.
void ComboBoxHandler::detach(QWidget &widget, SkinState &state)
{
    if (auto *data = dynamic_cast<ComboData *>(state.data<SkinFamilyData>())) {
        data->watch(nullptr);
        widget.setMouseTracking(data->hadMouseTracking());
    }
}

// An open list replaces the asked state before the comparison, so moves during that time find 2
// already recorded and cause no redraw. The entry is read only after isCombo has shown that it
// exists.
int ComboBoxHandler::paintButton(QComboBox &combo, int state, bool forced)
{
    SkinState *entry = SkinEngine::stateOf(&combo);
    if (!isCombo(&combo))
        return 0;
    if (dropped(combo))
        state = Pressed;
    if (state == entry->get(SkinValue::OldState) && !forced)
        return 0;
    entry->set(SkinValue::OldState, state);
    combo.update();
    return 1;
}

bool ComboBoxHandler::event(QWidget &widget, QEvent &event, SkinState &state)
{
    if (state.group() == SkinClassGroup::DropDownList)
        return listEvent(widget, event, state);
    auto *combo = qobject_cast<QComboBox *>(&widget);
    return combo && comboEvent(*combo, event, state);
}

bool ComboBoxHandler::comboEvent(QComboBox &combo, QEvent &event, SkinState &state)
{
    // Making a combo editable or not creates or drops its line edit, so the filter is checked at
    // each event.
    if (auto *data = dynamic_cast<ComboData *>(state.data<SkinFamilyData>()))
        data->watch(combo.lineEdit());
    const auto *mouse = static_cast<const QMouseEvent *>(&event);
    switch (event.type()) {
    // The state is set directly, since paintButton would ask for another paint from within this
    // one. It happens before the combo draws, so this paint already shows the pressed face.
    case QEvent::Paint:
        if (dropped(combo))
            state.set(SkinValue::OldState, Pressed);
        break;
    case QEvent::MouseMove:
        state.set(SkinValue::MouseFlag, 1);
        paintButton(combo, moveState(combo, mouse->position().toPoint(), mouse->buttons()), false);
        break;
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton &&
            (!combo.isEditable() || inButtonZone(combo, mouse->position().toPoint())))
            paintButton(combo, Pressed, false);
        break;
    case QEvent::MouseButtonRelease:
        if (mouse->button() == Qt::LeftButton)
            paintButton(combo, combo.rect().contains(mouse->position().toPoint()) ? Hot : Normal, false);
        break;
    case QEvent::Leave:
        state.set(SkinValue::MouseFlag, 0);
        paintButton(combo, Normal, false);
        break;
    case QEvent::Move:
    case QEvent::Resize:
        paintButton(combo, Normal, false);
        break;
    default:
        break;
    }
    return false;
}

bool ComboBoxHandler::listEvent(QWidget &list, QEvent &event, SkinState &state)
{
    auto *data = state.data<ListData>();
    if (event.type() == QEvent::Hide) {
        // The list is still visible while it hears of its hiding.
        QPointer<QComboBox> combo = qobject_cast<QComboBox *>(list.parentWidget());
        if (!combo)
            return false;
        // A zero timer runs once control is back in the event loop, when the list has gone and
        // dropped() no longer reports it. Naming the combo as context cancels the call if it is
        // destroyed first.
        QTimer::singleShot(0, combo, [combo] {
            if (combo)
                retake(*combo);
        });
        return false;
    }
    if (event.type() != QEvent::Paint || !data || data->painting)
        return false;
    // The list paints itself first; the frame goes over what it drew.
    data->painting = true;
    // Sending the event lets the list paint in full; when that delivery comes back here, the flag
    // makes it return false. The true at the end stops the list from painting again over the edge.
    QCoreApplication::sendEvent(&list, &event);
    data->painting = false;
    QPainter painter(&list);
    FrameBox(painter, 0, 0, list.width(), list.height(), QColor::fromRgb(FrameColour(list.isEnabled())));
    FrameBox(painter, 1, 1, list.width() - 2, list.height() - 2, QColor::fromRgb(SkinWhite));
    return true;
}

bool ComboBoxHandler::drawComplexControl(QStyle::ComplexControl control, const QStyleOptionComplex *option,
                                         QPainter *painter, const QWidget *widget, const SkinStyle &style) const
{
    const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option);
    if (control != QStyle::CC_ComboBox || !combo || !isCombo(widget))
        return false;
    const QRect &r = option->rect;
    const bool enabled = option->state & QStyle::State_Enabled;
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The frame part fills the whole control, button zone included, so it has to come before the
    // arrow part.
    if (option->subControls & QStyle::SC_ComboBoxFrame) {
        FillBox(*painter, r.x(), r.y(), r.width(), r.height(), QColor::fromRgb(SkinWhite));
        if (combo->frame)
            FrameBox(*painter, r.x(), r.y(), r.width(), r.height(), QColor::fromRgb(FrameColour(enabled)));
    }
    if (option->subControls & QStyle::SC_ComboBoxArrow) {
        drawButton(*painter, r, SkinEngine::stateOf(widget)->get(SkinValue::OldState), enabled, buttonWidth(widget, style));
    }
    painter->restore();
    return true;
}

std::optional<int> ComboBoxHandler::pixelMetric(QStyle::PixelMetric metric, const QStyleOption *,
                                                const QWidget *widget, const SkinStyle &) const
{
    const SkinState *state = SkinEngine::stateOf(widget);
    if (metric == QStyle::PM_DefaultFrameWidth && state && state->group() == SkinClassGroup::DropDownList)
        return ListEdge;
    return std::nullopt;
}

std::optional<QRect> ComboBoxHandler::subControlRect(QStyle::ComplexControl control,
                                                     const QStyleOptionComplex *option,
                                                     QStyle::SubControl subControl, const QWidget *widget,
                                                     const SkinStyle &style) const
{
    if (control != QStyle::CC_ComboBox || !option || !isCombo(widget))
        return std::nullopt;
    const QRect &r = option->rect;
    const int v = buttonWidth(widget, style);
    switch (subControl) {
    case QStyle::SC_ComboBoxArrow:
        // Must stay equal to the zone in drawButton. At 100 × 22 with v = 17 it is 18 × 20 at (81,
        // 1), and the edit field is 77 × 18 at (3, 2), ending at column 79.
        return QRect(r.x() + r.width() - v - 2, r.y() + 1, v + 1, r.height() - 2);
    case QStyle::SC_ComboBoxEditField:
        return QRect(r.x() + 3, r.y() + 2, r.width() - v - 6, r.height() - 4);
    case QStyle::SC_ComboBoxFrame:
        return r;
    default:
        return std::nullopt;
    }
}

} // namespace hyt
