#pragma once

#include "store/ProgramSettings.h"

#include <QCursor>
#include <QDialog>

class QLabel;

namespace hyt {

class ItemOpener;
class Shell;

// What the program does, with links to the maker's mail and web site and to
// the text file of feed addresses that lies beside the executable.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    struct Services {
        ProgramSettings settings;
        QString executableFolder;
        Shell *shell = nullptr;
        ItemOpener *opener = nullptr;
        QCursor linkCursor;
    };

    static QString addressFileName() { return QStringLiteral("rss源地址.txt"); }

    explicit AboutBox(const Services &services, QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openMail();
    void openWeb();
    void openAddressFile();
    QLabel *addLabel(const char *name, const QString &caption, const QRect &place, int pointSize);
    QLabel *addLink(const char *name, const QString &caption, const QRect &place);

    Services m_services;
    QLabel *m_label2 = nullptr;
    QLabel *m_label3 = nullptr;
    QLabel *m_label4 = nullptr;
};

} // namespace hyt
