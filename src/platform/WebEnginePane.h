#pragma once

#include "platform/BrowserPane.h"

#include <QPointer>

#include <functional>

class QWebEngineLoadingInfo;
class QWebEngineView;

namespace hyt {

class SilentPage;

// The browser pane over Qt WebEngine. Pages it cannot show in place (links
// that ask for a new window) are handed to `openExternally` without being
// loaded here, and so is every link clicked in a written document.
class WebEnginePane final : public BrowserPane {
    Q_OBJECT
public:
    explicit WebEnginePane(std::function<void(const QUrl &)> openExternally, QObject *parent = nullptr);
    ~WebEnginePane() override;

    QWidget *widget() override;
    void navigate(const QUrl &url) override;
    bool isBusy() const override { return m_busy; }
    void setSilent(bool silent) override;
    void writeDocument(const QString &html) override;

private:
    void loadingChanged(const QWebEngineLoadingInfo &info);

    QPointer<QWebEngineView> m_view;
    SilentPage *m_page = nullptr;
    bool m_busy = false;
};

} // namespace hyt
