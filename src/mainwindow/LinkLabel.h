#pragma once

#include <QLabel>

namespace hyt {

// A label that reads as a link: underlined, a hand cursor, a click signal.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    LinkLabel(const QString &caption, const QColor &colour, QWidget *parent = nullptr);

    void setColour(const QColor &colour);

Q_SIGNALS:
    void clicked();
    void hovered();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
};

} // namespace hyt
