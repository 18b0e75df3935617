#pragma once

#include <QCursor>
#include <QLabel>

namespace hyt {

// A label that reads as a link, its caption plain text: "宋体" 10.5 pt underlined, the link cursor, a
// click signal and a hover signal. The pointer's moves over it stay with it,
// so the surface beneath sees only moves over its bare parts. It is a stop of
// Tab, marked by the style's focus frame while it has the focus, and Enter or
// Space there is a click.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    LinkLabel(const QString &caption, const QColor &colour, const QCursor &cursor, QWidget *parent = nullptr);

    void setColour(const QColor &colour);

Q_SIGNALS:
    void clicked();
    void hovered();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

} // namespace hyt
