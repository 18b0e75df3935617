#pragma once

#include <QObject>

namespace hyt {

class SkinEngine;

// Watches every widget of the application for its first show, so that the
// windows a skinned window opens (dialogs, message boxes, popups of attached
// widgets) are attached before they are painted.
class SkinShowWatcher : public QObject {
    Q_OBJECT
public:
    explicit SkinShowWatcher(SkinEngine &engine) : m_engine(engine) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SkinEngine &m_engine;
};

} // namespace hyt
