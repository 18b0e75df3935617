#include "mainwindow/ProportionalLayout.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>

namespace hyt {

namespace {

int gBaseWidth = 0;
int gBaseHeight = 0;

const char kTagProperty[] = "Tag";
const QString kSeparator = QStringLiteral("   ");

bool IsControl(const QWidget *widget)
{
    const QString name = widget->objectName();
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

// Depth-first in child order. Child windows (dialogs, popups) are not
// controls of this window and their coordinates are not relative to it.
void CollectControls(QWidget *parent, QList<QPointer<QWidget>> &controls)
{
    for (QObject *child : parent->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (!widget || widget->isWindow())
            continue;
        if (IsControl(widget))
            controls.append(widget);
        CollectControls(widget, controls);
    }
}

// Collected up front: moving a control runs its resize code, which may add or
// remove widgets while we would still be walking the tree.
QList<QPointer<QWidget>> Controls(QWidget *window)
{
    QList<QPointer<QWidget>> controls;
    CollectControls(window, controls);
    return controls;
}

// Leading numeric prefix after leading blanks, like a lenient number reader:
// "12abc" is 12, "abc" is 0.
double LeadingNumber(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    double sign = 1.0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        if (text[i] == u'-')
            sign = -1.0;
        ++i;
    }
    double value = 0.0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
        value = value * 10.0 + (text[i++].unicode() - u'0');
    if (i < text.size() && text[i] == u'.') {
        double scale = 0.1;
        for (++i; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i, scale /= 10.0)
            value += (text[i].unicode() - u'0') * scale;
    }
    return sign * value;
}

// Each piece ends at the next run of three blanks; the next search starts one
// character past that run's start, so the piece keeps two leading blanks.
std::array<double, 4> ParseRecord(const QString &record)
{
    std::array<double, 4> numbers{};
    qsizetype start = 0;
    for (double &number : numbers) {
        const qsizetype run = record.indexOf(kSeparator, start);
        if (run < 0)
            break;
        number = LeadingNumber(QStringView(record).mid(start, run - start));
        start = run + 1;
    }
    return numbers;
}

// Garbage records can give huge or non-finite products; keep them in the
// range a widget can take so the conversion to int stays defined.
int TwipsToPixels(double twips)
{
    const double pixels = twips / ProportionalLayout::kTwipsPerPixel;
    if (!std::isfinite(pixels))
        return 0;
    constexpr double kLimit = QWIDGETSIZE_MAX;
    return static_cast<int>(std::lround(std::clamp(pixels, -kLimit, kLimit)));
}

} // namespace

void ProportionalLayout::SaveLayout(QWidget *window)
{
    if (!window)
        return;
    gBaseWidth = window->width() * kTwipsPerPixel;
    gBaseHeight = window->height() * kTwipsPerPixel;
    for (QWidget *control : Controls(window)) {
        const QRect place = control->geometry();
        QString record;
        for (int value : {place.x(), place.y(), place.width(), place.height()})
            record += QString::number(value * kTwipsPerPixel) + kSeparator;
        control->setProperty(kTagProperty, record);
    }
}

void ProportionalLayout::ApplyLayout(QWidget *window)
{
    if (!window || gBaseWidth == 0 || gBaseHeight == 0)
        return;
    const double horizontal = double(window->width() * kTwipsPerPixel) / gBaseWidth;
    const double vertical = double(window->height() * kTwipsPerPixel) / gBaseHeight;
    for (const QPointer<QWidget> &control : Controls(window)) {
        if (!control)
            continue;
        const QString record = control->property(kTagProperty).toString();
        if (record.isEmpty())
            continue;
        const auto [left, top, width, height] = ParseRecord(record);
        control->setGeometry(TwipsToPixels(left * horizontal), TwipsToPixels(top * vertical),
                             TwipsToPixels(width * horizontal), TwipsToPixels(height * vertical));
    }
}

int ProportionalLayout::LayoutBaseWidth()
{
    return gBaseWidth;
}

int ProportionalLayout::LayoutBaseHeight()
{
    return gBaseHeight;
}

} // namespace hyt
