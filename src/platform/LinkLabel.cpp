/*
 * A label that behaves as a link: it shows an underlined caption in a chosen colour and turns
 * mouse events into the signals clicked() and hovered().
 */
#include "platform/LinkLabel.h"

#include "platform/SongFont.h"

#include <QMouseEvent>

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
    // Without tracking, Qt sends move events only while a button is held down, and hovered() would
    // miss the bare pointer.
    setMouseTracking(true);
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
    // Releasing after dragging off the label is no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QLabel::mouseReleaseEvent(event);
}

void LinkLabel::mouseMoveEvent(QMouseEvent *event)
{
    Q_EMIT hovered();
    event->accept();
}

} // namespace hyt
