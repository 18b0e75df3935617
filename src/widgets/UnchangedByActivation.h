#pragma once

#include <QObject>

class QAbstractItemView;

namespace hyt {

// Keeps a list from being painted again when its window is activated or
// deactivated while its colours are the same either way: Qt's item views
// repaint their whole area on both, and a window is activated right after
// it is first shown and painted.
class UnchangedByActivation : public QObject {
    Q_OBJECT
public:
    // The filter lives as long as the list.
    static void attach(QAbstractItemView *list);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit UnchangedByActivation(QAbstractItemView *list);

    QAbstractItemView *m_list;
};

} // namespace hyt
