/*
 * Draws horizontal header views and tracks the mouse over them through an event filter on the
 * header's viewport. The filter turns mouse events into looks, stored per section, and asks for a
 * redraw; the paint that follows reads those looks back. HdIndex and HmIndex in SkinState hold the
 * pressed and hovered section between events, with -1 for none. Attach creates the filter object
 * and detach must release it, so that the viewport gets its own painting and mouse tracking back.
 */
#include "skin/HeaderHandler.h"

#include "skin/SkinDrawing.h"
#include "skin/SkinEngine.h"
#include "skin/SkinState.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <unordered_map>

namespace hyt {

namespace {

// The looks double as slice numbers in the header bitmap: look 2 starts at column 2 * 3 = 6.
constexpr int Normal = 0;
constexpr int Hot = 1;
constexpr int Pressed = 2;

// These sizes must match the 9 × 20 header bitmap that BuildSkinBitmaps paints: three slices of
// three columns each.
constexpr int SliceWidth = 3;
constexpr int SliceHeight = 20;
constexpr QRect Background{1, 0, 1, SliceHeight};
constexpr QMargins SliceMargins{1, 1, 1, 1};

// Painting and hit testing both ask this, so a section that is not drawn cannot be hit either.
bool shown(const QHeaderView &header, int index)
{
    return !header.isSectionHidden(index) && header.sectionSize(index) > 0;
}

QString textOf(const QHeaderView &header, int index)
{
    if (!header.model())
        return {};
    return header.model()->headerData(index, header.orientation(), Qt::DisplayRole).toString().remove(QChar(0));
}

// Watches the header's viewport, where Qt paints a header and sends its mouse.
class HeaderData : public QObject, public SkinFamilyData {
public:
    // Qt sends moves without a button held only to widgets that track the mouse, so hover needs
    // tracking on. The old setting is kept for release().
    HeaderData(QHeaderView &header) : m_header(&header), m_viewport(header.viewport())
    {
        m_hadMouseTracking = m_viewport->hasMouseTracking();
        m_viewport->setMouseTracking(true);
        m_viewport->installEventFilter(this);
    }

    // Undoes the constructor. The viewport is null here when it was destroyed first, and then
    // nothing is left to restore.
    void release()
    {
        if (!m_viewport)
            return;
        m_viewport->removeEventFilter(this);
        m_viewport->setMouseTracking(m_hadMouseTracking);
    }

    // A section that was never given a look counts as normal, so sections added later need no
    // entry.
    int look(int index) const
    {
        const auto found = m_looks.find(index);
        return found == m_looks.end() ? Normal : found->second;
    }
    void setLook(int index, int look) { m_looks[index] = look; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void paint();
    void mouseMove(const QMouseEvent &event, SkinState &state);
    void press(const QMouseEvent &event, SkinState &state);
    void release(const QMouseEvent &event, SkinState &state);
    void leave(SkinState &state);

    QPointer<QHeaderView> m_header;
    QPointer<QWidget> m_viewport;
    bool m_hadMouseTracking = false;
    std::unordered_map<int, int> m_looks;
};

// Paint is swallowed, since Qt would otherwise draw its own header over the skin's. Mouse events
// are watched and passed on, so that resizing, moving and clicking sections still work. A vertical
// header is left to Qt entirely.
bool HeaderData::eventFilter(QObject *watched, QEvent *event)
{
    SkinState *state = SkinEngine::stateOf(m_header);
    if (watched != m_viewport || !state || m_header->orientation() != Qt::Horizontal)
        return false;
    const auto &mouse = static_cast<const QMouseEvent &>(*event);
    switch (event->type()) {
    case QEvent::Paint:
        paint();
        return true;
    case QEvent::MouseMove:
        mouseMove(mouse, *state);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (mouse.button() == Qt::LeftButton)
            press(mouse, *state);
        break;
    case QEvent::MouseButtonRelease:
        if (mouse.button() == Qt::LeftButton)
            release(mouse, *state);
        break;
    case QEvent::Leave:
        leave(*state);
        break;
    default:
        break;
    }
    return false;
}

// The background goes first over the whole viewport, because the sections drawn over it may not
// reach the right end.
void HeaderData::paint()
{
    QHeaderView &header = *m_header;
    const QImage &skin = SkinEngine::bitmaps().header;
    QPainter painter(m_viewport);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const int height = m_viewport->height();
    DrawSliced(painter, m_viewport->rect(), skin, Background, QMargins());
    painter.setFont(header.font());
    painter.setPen(Qt::black);
    for (int index = 0; index < header.count(); ++index) {
        if (!shown(header, index))
            continue;
        const int left = header.sectionViewportPosition(index);
        const int width = header.sectionSize(index);
        DrawSliced(painter, QRect(left, 0, width, height), skin, QRect(look(index) * SliceWidth, 0, SliceWidth, SliceHeight),
                   SliceMargins);
        DrawTextBox(painter, textOf(header, index), left, 0, width, height, CaptionFormat);
    }
}

// HmIndex moves on only while the left button is up. With section 2 hovered and then pressed, a
// drag to section 3 finds old and down both 2: section 2 stays pressed and section 3 gets no look.
void HeaderData::mouseMove(const QMouseEvent &event, SkinState &state)
{
    state.set(SkinValue::MouseFlag, 1);
    const int old = state.get(SkinValue::HmIndex);
    const int hit = HeaderHandler::hitItem(*m_header, event.position().toPoint().x());
    const int down = state.get(SkinValue::HdIndex);
    if (old == hit)
        return;
    if (old >= 0 && old != down)
        HeaderHandler::paintHeaderItem(*m_header, old, Normal);
    if (!(event.buttons() & Qt::LeftButton)) {
        state.set(SkinValue::HmIndex, hit);
        HeaderHandler::paintHeaderItem(*m_header, hit, Hot);
    } else if (hit == down) {
        HeaderHandler::paintHeaderItem(*m_header, hit, Pressed);
    }
}

// A press beyond the last section stores -1, which paintHeaderItem ignores, as it does at the
// release.
void HeaderData::press(const QMouseEvent &event, SkinState &state)
{
    if (m_header->count() == 0)
        return;
    const int hit = HeaderHandler::hitItem(*m_header, event.position().toPoint().x());
    state.set(SkinValue::HdIndex, hit);
    HeaderHandler::paintHeaderItem(*m_header, hit, Pressed);
}

// The pressed index is read before it is cleared, because the redraw still needs it.
void HeaderData::release(const QMouseEvent &event, SkinState &state)
{
    const int pressed = state.get(SkinValue::HdIndex);
    state.set(SkinValue::HdIndex, -1);
    const bool over = m_viewport->rect().contains(event.position().toPoint());
    HeaderHandler::paintHeaderItem(*m_header, pressed, over ? Normal : Hot);
}

// HdIndex is cleared too, so a release that arrives after the leave changes no section.
void HeaderData::leave(SkinState &state)
{
    const int mouse = state.get(SkinValue::HmIndex);
    state.set(SkinValue::MouseFlag, 0);
    state.set(SkinValue::HdIndex, -1);
    state.set(SkinValue::HmIndex, -1);
    HeaderHandler::paintHeaderItem(*m_header, mouse, Normal);
}

// Gives null for a header that is not attached or belongs to another group; callers must check.
HeaderData *dataOf(const QHeaderView &header)
{
    SkinState *state = SkinEngine::stateOf(&header);
    return state && state->group() == SkinClassGroup::Header ? dynamic_cast<HeaderData *>(state->data<SkinFamilyData>())
                                                            : nullptr;
}

} // namespace

bool HeaderHandler::owns(SkinClassGroup group) const
{
    return group == SkinClassGroup::Header;
}

// A widget of the group that is not a QHeaderView gets the indexes but no data, which is why
// detach tests both casts.
void HeaderHandler::attach(QWidget &widget, SkinState &state)
{
    state.set(SkinValue::MouseFlag, 0);
    state.set(SkinValue::HdIndex, -1);
    state.set(SkinValue::HmIndex, -1);
    if (auto *header = qobject_cast<QHeaderView *>(&widget))
        state.setData(std::make_unique<HeaderData>(*header));
}

void HeaderHandler::detach(QWidget &widget, SkinState &state)
{
    if (auto *data = dynamic_cast<HeaderData *>(state.data<SkinFamilyData>()))
        data->release();
    if (auto *header = qobject_cast<QHeaderView *>(&widget))
        header->viewport()->update();
}

// The look is stored before the update, because update() only schedules the paint that will read
// it. An index left over from a larger model fails the range check and is dropped.
void HeaderHandler::paintHeaderItem(QHeaderView &header, int index, int look)
{
    HeaderData *data = dataOf(header);
    if (index < 0 || index >= header.count() || !data)
        return;
    data->setLook(index, look);
    header.viewport()->update(QRect(header.sectionViewportPosition(index), 0, header.sectionSize(index),
                                    header.viewport()->height()));
}

int HeaderHandler::itemLook(const QHeaderView &header, int index)
{
    const HeaderData *data = dataOf(header);
    return data ? data->look(index) : Normal;
}

// Both ends count, and sections are tried in logical order. With section 0 at 0 to 50 and section
// 1 starting at 50, x = 50 hits section 0.
int HeaderHandler::hitItem(const QHeaderView &header, int x)
{
    for (int index = 0; index < header.count(); ++index) {
        if (!shown(header, index))
            continue;
        const int left = header.sectionViewportPosition(index);
        if (left <= x && x <= left + header.sectionSize(index))
            return index;
    }
    return -1;
}

} // namespace hyt
