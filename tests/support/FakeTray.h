#pragma once

#include "platform/Tray.h"

#include <QList>

namespace hyt::test {

// Records what the program asked of the tray; tests raise its notifications.
class FakeTray : public Tray {
public:
    bool add(const QIcon &icon) override
    {
        added = true;
        icons.append(icon.cacheKey());
        return available;
    }
    bool setTip(const QString &text) override
    {
        tip = text;
        return available;
    }
    bool setIcon(const QIcon &icon) override
    {
        icons.append(icon.cacheKey());
        return available;
    }
    bool remove() override
    {
        removed = true;
        return available;
    }
    void watchHover(bool on) override { watching = on; }

    void raise(int mouseMessage, QPoint at = {}) { Q_EMIT mouse(mouseMessage, at); }

    bool available = true;
    bool added = false;
    bool removed = false;
    bool watching = false;
    QString tip;
    QList<qint64> icons;   // cache keys of the icons shown, in order
};

} // namespace hyt::test
