/*
 * Turns a plain label into an underlined link that reports clicks and pointer moves as signals.
 * Both handlers emit first and then call the base class, so a connected slot must not delete the
 * label directly.
 */
#include "mainwindow/LinkLabel.h"

#include "mainwindow/ProgramIcons.h"

#include <QMouseEvent>

namespace hyt {

LinkLabel::LinkLabel(const QString &caption, const QColor &colour, QWidget *parent)
    : QLabel(caption, parent)
{
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Zen Hei"),
                      QStringLiteral("Noto Sans CJK SC")});
    font.setPointSizeF(10.5);
    font.setUnderline(true);
    setFont(font);
    setCursor(ProgramIcons::handCursor());
    // Without tracking, moves would arrive only while a button is held down, and hovered would not
    // follow the bare pointer.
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
    // A press that is dragged off the label and released outside it does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QLabel::mouseReleaseEvent(event);
}

void LinkLabel::mouseMoveEvent(QMouseEvent *event)
{
    Q_EMIT hovered();
    QLabel::mouseMoveEvent(event);
}

} // namespace hyt
