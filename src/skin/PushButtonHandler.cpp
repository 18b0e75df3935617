/*
 * Paints push buttons from four rendered faces and fades between them by repeatedly blending one
 * face into a single shown image. Events choose the target face in OldState and the strength in
 * AlphaLevel, then either blend at once or start a timer whose steps do it; Paint only copies the
 * shown image. The state's data must be set before anything renders or shows, as both write into
 * it. Mouse, key and focus events are passed on, so the button's own behaviour goes on.
 */
#include "skin/PushButtonHandler.h"

#include "skin/ButtonFaces.h"
#include "skin/SkinEngine.h"
#include "skin/SkinState.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegion>
#include <QTimerEvent>

namespace hyt {

namespace {

// These values are stored in OldState and are also the surface numbers of the faces.
constexpr int Normal = 0;
constexpr int Hot = 1;
constexpr int Pressed = 2;
constexpr int Disabled = 3;

// What the button shows, and what its faces were rendered from.
class ButtonData : public SkinFamilyData {
public:
    // Blends pile up in this image, so a new fade starts from whatever is on screen, even halfway
    // through another.
    QImage shown;
    ButtonLook rendered;
    bool hadMouseTracking = false;
};

ButtonData &dataOf(SkinState &state)
{
    return *state.data<ButtonData>();
}

QString captionOf(const QWidget &widget)
{
    const auto *button = qobject_cast<const QAbstractButton *>(&widget);
    return button ? button->text() : QString();
}

// Covers what can change without an event handled here; Paint asks it each time. Focus is left
// out, because the focus events render the faces themselves.
bool lookChanged(const QWidget &widget, const ButtonLook &rendered)
{
    return rendered.size != widget.size() || rendered.pixelRatio != widget.devicePixelRatioF() ||
           rendered.caption != captionOf(widget) || rendered.font != widget.font();
}

// The rectangle less its four corner pixels: a 3 × 3 round rectangle.
QRegion roundedClip(const QSize &size)
{
    QRegion clip(0, 0, size.width(), size.height());
    const int right = size.width() - 1;
    const int bottom = size.height() - 1;
    for (const QPoint &corner : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
        clip -= QRegion(corner.x(), corner.y(), 1, 1);
    return clip;
}

// Shows the face of OLDSTATE whole.
void showWhole(QWidget &widget, SkinState &state)
{
    // The copy is deep, so later blending into the shown image cannot alter the stored face.
    dataOf(state).shown = state.surface(state.get(SkinValue::OldState)).copy();
    widget.update();
}

} // namespace

bool PushButtonHandler::owns(SkinClassGroup group) const
{
    return group == SkinClassGroup::PushButton;
}

// OldState is set before showWhole, which reads it to pick the first face; a button attached while
// disabled starts on the disabled one.
void PushButtonHandler::attach(QWidget &widget, SkinState &state)
{
    auto data = std::make_unique<ButtonData>();
    data->hadMouseTracking = widget.hasMouseTracking();
    state.setData(std::move(data));
    // Hover and drag-off are read from mouse moves, which Qt sends only when tracking.
    widget.setMouseTracking(true);

    const auto *button = qobject_cast<const QPushButton *>(&widget);
    state.set(SkinValue::OldStyle, button && button->isDefault() ? 1 : 0);
    state.set(SkinValue::MouseFlag, 0);
    state.set(SkinValue::TimerId, 0);
    state.set(SkinValue::OldState, widget.isEnabled() ? Normal : Disabled);
    state.set(SkinValue::AlphaLevel, 0);
    render(widget, state, widget.hasFocus());
    showWhole(widget, state);
}

// The timer belongs to the widget and would go on firing after the skin is gone, so it is killed
// first.
void PushButtonHandler::detach(QWidget &widget, SkinState &state)
{
    stopFade(widget, state);
    widget.setMouseTracking(dataOf(state).hadMouseTracking);
    widget.clearMask();
}

// Replaces the four faces and the mask but leaves the shown image alone. The caller decides
// whether the new face appears whole, through showWhole, or fades in, through startFade.
void PushButtonHandler::render(QWidget &widget, SkinState &state, bool focused)
{
    ButtonLook look{widget.size(), widget.devicePixelRatioF(), captionOf(widget), widget.font(), focused};
    const std::array<QImage, 4> faces = RenderButtonFaces(look, SkinEngine::bitmaps().buttonFaces);
    for (int face = 0; face < 4; ++face)
        state.setSurface(face, faces[size_t(face)]);
    dataOf(state).rendered = std::move(look);
    widget.setMask(roundedClip(widget.size()));
}

void PushButtonHandler::show(QWidget &widget, SkinState &state)
{
    BlendFace(dataOf(state).shown, state.surface(state.get(SkinValue::OldState)), state.get(SkinValue::AlphaLevel));
    widget.update();
}

// Returns 0 when a fade already runs. Its timer is kept, and the next step picks up the OldState
// and AlphaLevel just set, so callers set those without stopping the fade.
int PushButtonHandler::startFade(QWidget &widget, SkinState &state)
{
    if (state.get(SkinValue::TimerId) != 0)
        return 0;
    const int id = widget.startTimer(FadeInterval);
    state.set(SkinValue::TimerId, id);
    return id;
}

// TimerId goes back to 0, which is how startFade knows that it may start a new timer.
bool PushButtonHandler::stopFade(QWidget &widget, SkinState &state)
{
    const int id = state.get(SkinValue::TimerId);
    if (id == 0)
        return false;
    widget.killTimer(id);
    state.set(SkinValue::TimerId, 0);
    return true;
}

// Blends at the current level, then raises it. From 0 the levels run 0, 3, … 255, which is 86
// steps or about 1.3 seconds; the next level, 258, ends the fade and resets it to 0.
void PushButtonHandler::fadeStep(QWidget &widget, SkinState &state)
{
    show(widget, state);
    int alpha = state.get(SkinValue::AlphaLevel) + FadeStep;
    if (alpha > 255) {
        stopFade(widget, state);
        alpha = 0;
    }
    state.set(SkinValue::AlphaLevel, alpha);
}

bool PushButtonHandler::event(QWidget &widget, QEvent &event, SkinState &state)
{
    switch (event.type()) {
    case QEvent::Paint: {
        if (lookChanged(widget, dataOf(state).rendered)) {
            render(widget, state, widget.hasFocus());
            showWhole(widget, state);
        }
        // Catches a disabled button whose OldState was meanwhile set to another face, for instance
        // by a late mouse event.
        if (!widget.isEnabled() && state.get(SkinValue::OldState) != Disabled) {
            state.set(SkinValue::OldState, Disabled);
            showWhole(widget, state);
        }
        QPainter painter(&widget);
        painter.drawImage(QPoint(0, 0), dataOf(state).shown);
        return true;
    }
    case QEvent::Resize:
        render(widget, state, widget.hasFocus());
        showWhole(widget, state);
        return false;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // The event type gives the new focus, so the result does not hang on when hasFocus()
        // changes.
        render(widget, state, event.type() == QEvent::FocusIn);
        state.set(SkinValue::AlphaLevel, 0);
        startFade(widget, state);
        return false;
    case QEvent::EnabledChange:
        state.set(SkinValue::OldState, widget.isEnabled() ? Normal : Disabled);
        showWhole(widget, state);
        return false;
    case QEvent::Timer:
        // Other timers of the button are passed on to it.
        if (static_cast<QTimerEvent &>(event).timerId() != state.get(SkinValue::TimerId))
            return false;
        fadeStep(widget, state);
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return key(widget, event, state);
    default:
        return mouse(widget, event, state);
    }
}

// Returns false throughout, so that the button still turns the space key into a click.
bool PushButtonHandler::key(QWidget &widget, QEvent &event, SkinState &state)
{
    const auto &keyEvent = static_cast<QKeyEvent &>(event);
    if (keyEvent.key() != Qt::Key_Space)
        return false;
    if (event.type() == QEvent::KeyPress) {
        // Held down, every repeat shows the pressed face again.
        stopFade(widget, state);
        state.set(SkinValue::OldState, Pressed);
        // Full strength shows the pressed face at once; the level then returns to 0 for the next
        // fade.
        state.set(SkinValue::AlphaLevel, 255);
        show(widget, state);
        state.set(SkinValue::AlphaLevel, 0);
    } else if (!keyEvent.isAutoRepeat()) {
        // X11 repeats a held key as release and press pairs: only the real release counts.
        state.set(SkinValue::MouseFlag, 0);
        state.set(SkinValue::AlphaLevel, 0);
        state.set(SkinValue::OldState, Normal);
        startFade(widget, state);
    }
    return false;
}

// MouseFlag tells the first move over the button from later ones. Release clears it, so the next
// move counts as a new entry and fades to hot again.
bool PushButtonHandler::mouse(QWidget &widget, QEvent &event, SkinState &state)
{
    switch (event.type()) {
    case QEvent::MouseMove:
        // Only the first move starts the hover fade; restarting it on each move would hold the
        // level near 0.
        if (state.get(SkinValue::MouseFlag) == 0) {
            state.set(SkinValue::MouseFlag, 1);
            state.set(SkinValue::OldState, Hot);
            state.set(SkinValue::AlphaLevel, 0);
            startFade(widget, state);
        } else if (!widget.rect().contains(static_cast<QMouseEvent &>(event).position().toPoint())) {
            // Dragged off the held button: its face, whole.
            stopFade(widget, state);
            state.set(SkinValue::AlphaLevel, 255);
            show(widget, state);
        }
        return false;
    // Blends the hot face in once at 140, then fades to normal from 0, so the button first
    // brightens towards hot even if its hover fade had barely begun.
    case QEvent::Leave:
        state.set(SkinValue::MouseFlag, 0);
        state.set(SkinValue::OldState, Hot);
        state.set(SkinValue::AlphaLevel, 140);
        show(widget, state);
        state.set(SkinValue::OldState, Normal);
        state.set(SkinValue::AlphaLevel, 0);
        startFade(widget, state);
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent &>(event).button() != Qt::LeftButton)
            return false;
        stopFade(widget, state);
        state.set(SkinValue::OldState, Pressed);
        state.set(SkinValue::AlphaLevel, 255);
        show(widget, state);
        state.set(SkinValue::AlphaLevel, 0);
        return false;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent &>(event).button() != Qt::LeftButton)
            return false;
        state.set(SkinValue::MouseFlag, 0);
        state.set(SkinValue::OldState, Normal);
        // Starting at 60 leaves 66 steps, about one second.
        state.set(SkinValue::AlphaLevel, 60);
        startFade(widget, state);
        return false;
    default:
        return false;
    }
}

} // namespace hyt
