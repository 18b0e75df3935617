#pragma once

#include <QImage>
#include <QPushButton>
#include <QVariant>
#include <QWidget>

namespace hyt {

// What the skin leaves on a widget it has attached, read as any tool would.
inline bool skinAttached(const QWidget *widget)
{
    return widget && widget->property("PROCADDR").toULongLong() != 0;
}

// A window whose push buttons all wear the skin's faces.
inline bool buttonsSkinned(const QWidget *window)
{
    const auto buttons = window->findChildren<QPushButton *>();
    for (const QPushButton *button : buttons) {
        if (!skinAttached(button) || button->property("HDC0").value<QImage>().isNull() ||
            !button->property("OLDSTATE").isValid())
            return false;
    }
    return skinAttached(window) && !buttons.isEmpty();
}

} // namespace hyt
