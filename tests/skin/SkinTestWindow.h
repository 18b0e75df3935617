#pragma once

#include "skin/Skin.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QTest>
#include <QVariant>
#include <QWidget>

#include <gtest/gtest.h>

#include <iomanip>
#include <memory>
#include <sstream>
#include <string>

namespace hyt::test {

inline void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// A skinned window on the screen, for controls placed on it at fixed places.
class SkinTestWindow {
public:
    SkinTestWindow() : m_window(std::make_unique<QWidget>()) { m_window->resize(400, 300); }
    ~SkinTestWindow() { m_window.reset(); }

    QWidget *widget() const { return m_window.get(); }

    template <typename Control>
    Control *add(Control *control, const QRect &place)
    {
        control->setParent(m_window.get());
        control->setGeometry(place);
        return control;
    }

    // Skins the window, shows it and lets it paint.
    void show()
    {
        SkinWindow(m_window.get());
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        // Qt drops a move to where the mouse already is: start each window's
        // moves from its far corner, where no control lies.
        QTest::mouseMove(m_window.get(), QPoint(m_window->width() - 1, m_window->height() - 1));
        settle();
    }

private:
    std::unique_ptr<QWidget> m_window;
};

// What the widget shows now, after the paints it has asked for.
inline QImage shot(QWidget *widget)
{
    settle();
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline int value(const QWidget *widget, const char *name)
{
    return widget->property(name).toInt();
}

inline std::string hex(QRgb colour)
{
    std::ostringstream out;
    out << '#' << std::hex << std::uppercase << std::setw(6) << std::setfill('0') << (colour & 0xFFFFFF);
    return out.str();
}

// Pixels compared as #RRGGBB, readable in failures.
#define EXPECT_PIXEL(image, x, y, colour) EXPECT_EQ(hex((image).pixel((x), (y))), hex(colour)) << "at " << (x) << "," << (y)

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace hyt::test
