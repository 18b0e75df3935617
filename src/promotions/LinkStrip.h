#pragma once

#include <QCursor>
#include <QStringList>
#include <QWidget>

#include <array>

namespace hyt {

class LinkLabel;
class PromotionLists;
class Shell;

// `vbgg`: a white strip of twelve shopping links in two rows. Four are fixed;
// eight show the promotion list as it is when the strip is made. A link under
// the mouse turns red until the mouse crosses the strip's bare background.
class LinkStrip : public QWidget {
    Q_OBJECT
public:
    struct Services {
        PromotionLists *lists = nullptr;
        QStringList builtInLinks;
        QStringList stripLinks;
        Shell *shell = nullptr;
        QCursor linkCursor;
    };

    explicit LinkStrip(const Services &services, QWidget *parent = nullptr);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    static constexpr int kFixed = 4;
    static constexpr int kFilled = 8;

    void buildLabels();
    void fillFromLists();
    LinkLabel *makeLabel(const QString &name, const QColor &colour, int left, int top);
    void resetColours();
    void LaunchLink(const QString &link);

    Services m_services;
    std::array<LinkLabel *, kFixed> m_label1{};
    std::array<LinkLabel *, kFilled> m_label2{};
    // The targets of Label2, taken with their captions so the two always match.
    std::array<QString, kFilled> m_filledLinks;
};

} // namespace hyt
