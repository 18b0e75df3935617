#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class QWidget;

namespace hyt {

// A web page shown inside one of the program's windows.
//
// Contract:
// - widget() is the pane's widget, owned by the pane until it is placed in a
//   layout or given a parent.
// - navigate() starts loading; isBusy() is true until that load has ended.
// - A load that fails emits navigationError() once. Loading "about:blank" or a
//   document written by writeDocument() never does.
// - setSilent(true): the page can raise no dialogs (script errors, alerts).
// - Every navigation the user starts by clicking in the pane (a link of any
//   target, a form) goes to the user's browser instead; the pane only ever
//   shows what navigate() or writeDocument() put there.
class BrowserPane : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~BrowserPane() override = default;

    virtual QWidget *widget() = 0;
    virtual void navigate(const QUrl &url) = 0;
    virtual bool isBusy() const = 0;
    virtual void setSilent(bool silent) = 0;
    virtual void writeDocument(const QString &html) = 0;

Q_SIGNALS:
    void navigationError(const QUrl &url);
};

} // namespace hyt
