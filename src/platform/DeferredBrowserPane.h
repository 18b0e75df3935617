#pragma once

#include "platform/BrowserPane.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

namespace hyt {

// A browser pane that is made the first time its widget is shown: until then
// no web engine runs. What it is asked to show meanwhile is shown once it is
// made; a navigation still waiting counts as busy. The pane fills the widget,
// its size applied once per turn of the event loop however often the widget
// is resized within one.
class DeferredBrowserPane final : public BrowserPane {
    Q_OBJECT
public:
    using Factory = std::function<std::unique_ptr<BrowserPane>()>;

    explicit DeferredBrowserPane(Factory make, QObject *parent = nullptr);
    ~DeferredBrowserPane() override;

    QWidget *widget() override;
    void navigate(const QUrl &url) override;
    bool isBusy() const override;
    void setSilent(bool silent) override;
    void writeDocument(const QString &html) override;

    // The pane once it is made, else null.
    BrowserPane *made() const { return m_pane.get(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void make();
    void fit();
    void request(std::function<void(BrowserPane &)> call);

    Factory m_make;
    QPointer<QWidget> m_holder;
    std::unique_ptr<BrowserPane> m_pane;
    QList<std::function<void(BrowserPane &)>> m_waiting;
    bool m_fitQueued = false;
};

} // namespace hyt
