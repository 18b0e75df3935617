#include "mainwindow/ProgramIcons.h"

#include <QCoreApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPixmap>

#include <optional>

namespace hyt {

namespace {

constexpr int kSizes[] = {16, 20, 24, 32, 48, 64, 128, 256};

struct Palette {
    QColor top, bottom, edge;
};

// The skin's light sky blue at rest; a warm orange-red for the blink, so the
// two looks differ even to a glance at a 16-pixel tray slot.
const Palette kRest{QColor(0x9d, 0xdc, 0xff), QColor(0x2f, 0x8f, 0xdc), QColor(0x1c, 0x6a, 0xb0)};
const Palette kBlink{QColor(0xff, 0xc4, 0x5a), QColor(0xe8, 0x4a, 0x1a), QColor(0xb0, 0x30, 0x10)};

// A rounded square carrying the feed sign (a dot and two arcs), drawn for
// exactly `size` pixels: small sizes get relatively thicker strokes.
QPixmap drawIcon(int size, const Palette &colours)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);

    const qreal s = size;
    const qreal margin = size <= 24 ? 0.5 : s / 32.0;
    const QRectF square(margin, margin, s - 2 * margin, s - 2 * margin);
    const qreal radius = square.width() * (size <= 24 ? 0.22 : 0.2);

    QLinearGradient fill(square.topLeft(), square.bottomLeft());
    fill.setColorAt(0, colours.top);
    fill.setColorAt(1, colours.bottom);
    p.setBrush(fill);
    p.setPen(QPen(colours.edge, size <= 24 ? 1.0 : s / 48.0));
    p.drawRoundedRect(square, radius, radius);

    // The sign's centre sits low on the left; arcs open up and to the right.
    // At 16 pixels its parts are placed on whole pixels so the arcs stay crisp.
    const qreal w = square.width();
    const bool tiny = size == 16;
    const QPointF centre = tiny ? QPointF(4, 12) : QPointF(square.left() + w * 0.27, square.top() + w * 0.73);
    const qreal stroke = tiny ? 2 : w * 0.12;
    const qreal dot = tiny ? 2 : w * 0.085;
    const qreal inner = tiny ? 5 : w * 0.33;
    const qreal outer = tiny ? 9 : w * 0.55;

    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(centre, dot, dot);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, stroke, Qt::SolidLine, Qt::RoundCap));
    for (qreal r : {inner, outer}) {
        const QRectF box(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
        p.drawArc(box, 0, 90 * 16);
    }
    return pixmap;
}

QIcon buildIcon(const Palette &colours)
{
    QIcon icon;
    for (int size : kSizes)
        icon.addPixmap(drawIcon(size, colours));
    return icon;
}

// A white hand with a black outline, index finger up, its tip on pixel (6, 0).
QPixmap drawHand()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);

    // Coordinates on half pixels keep the one-pixel outline crisp.
    QPainterPath hand;
    hand.addRoundedRect(QRectF(3.5, 0.5, 6, 16), 3, 3);        // index finger
    hand.addRoundedRect(QRectF(8.5, 8.5, 5, 10), 2.5, 2.5);    // middle
    hand.addRoundedRect(QRectF(12.5, 9.5, 5, 10), 2.5, 2.5);   // ring
    hand.addRoundedRect(QRectF(16.5, 11.5, 4.5, 9), 2.25, 2.25); // little
    hand.addRoundedRect(QRectF(3.5, 14.5, 17.5, 10.5), 4, 4);  // palm
    QPainterPath thumbLine(QPointF(2.8, 16.2));
    thumbLine.lineTo(QPointF(7, 22));
    QPainterPathStroker thumb;
    thumb.setWidth(5);
    thumb.setCapStyle(Qt::RoundCap);
    hand.addPath(thumb.createStroke(thumbLine));
    hand.addRect(QRectF(6.5, 24, 12, 6.5));                    // wrist
    hand.setFillRule(Qt::WindingFill);
    const QPainterPath outline = hand.simplified();

    p.setPen(QPen(Qt::black, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.drawPath(outline);

    // Short creases between the folded fingers and across the wrist.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.drawLine(QPointF(9, 12), QPointF(9, 16));
    p.drawLine(QPointF(13, 13), QPointF(13, 17));
    p.drawLine(QPointF(17, 15), QPointF(17, 18));
    return pixmap;
}

// Built once per application; dropped with it so no pixmap outlives the GUI.
template <typename T>
std::optional<T> &cached()
{
    static std::optional<T> value;
    return value;
}

struct Pictures {
    QIcon program, alternate;
    QCursor hand;
};

const Pictures &pictures()
{
    std::optional<Pictures> &slot = cached<Pictures>();
    if (!slot) {
        slot = Pictures{buildIcon(kRest), buildIcon(kBlink), QCursor(drawHand(), 6, 0)};
        qAddPostRoutine([] { cached<Pictures>().reset(); });
    }
    return *slot;
}

} // namespace

QIcon ProgramIcons::programIcon()
{
    return pictures().program;
}

QIcon ProgramIcons::alternateIcon()
{
    return pictures().alternate;
}

QCursor ProgramIcons::handCursor()
{
    return pictures().hand;
}

} // namespace hyt
