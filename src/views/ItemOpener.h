#pragma once

#include <QString>

namespace hyt {

// Opening an item from any list: its link goes to the user's browser (web and
// mail links only), and the first stored item with that link is marked viewed
// through the main window's items view.
class ItemOpener {
public:
    virtual ~ItemOpener() = default;
    virtual void OpenLink(const QString &link) = 0;
    virtual void MarkItemRead(const QString &link) = 0;
};

} // namespace hyt
