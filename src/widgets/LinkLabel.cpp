#include "widgets/LinkLabel.h"

#include "widgets/SongFont.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace hyt {

LinkLabel::LinkLabel(const QString &caption, const QColor &colour, const QCursor &cursor, QWidget *parent)
    : QLabel(parent)
{
    // Captions come from feeds and documents too: text, never markup.
    setTextFormat(Qt::PlainText);
    setText(caption);
    QFont font = SongFont::font(10.5);
    font.setUnderline(true);
    setFont(font);
    setCursor(cursor);
    setMouseTracking(true);
    // Reached with Tab; a click opens the link without leaving the focus on it.
    setFocusPolicy(Qt::TabFocus);
    setColour(colour);
}

void LinkLabel::setColour(const QColor &colour)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, colour);
    setPalette(palette);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QLabel::mouseReleaseEvent(event);
}

void LinkLabel::mouseMoveEvent(QMouseEvent *event)
{
    Q_EMIT hovered();
    event->accept();
}

void LinkLabel::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space) {
        QLabel::keyPressEvent(event);
        return;
    }
    // Taken here: the key goes no further than the link.
    event->accept();
    if (!event->isAutoRepeat())
        Q_EMIT clicked();
}

void LinkLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QStyleOptionFocusRect mark;
    mark.initFrom(this);
    // Only the keyboard brings the focus here, so the style always shows its mark.
    mark.state |= QStyle::State_KeyboardFocusChange | QStyle::State_HasFocus;
    mark.backgroundColor = palette().color(backgroundRole());
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &mark, &painter, this);
}

} // namespace hyt
