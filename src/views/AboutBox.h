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
        // The folder of the reader's files, where the address list is.
        QString dataFolder;
        Shell *shell = nullptr;
        ItemOpener *opener = nullptr;
        QCursor linkCursor;
    };

    static QString addressFileName() { return QStringLiteral("rss源地址.txt"); }

    explicit AboutBox(const Services &services, QWidget *parent = nullptr);

private:
    void openMail();
    void openWeb();
    void openAddressFile();
    QLabel *addLabel(const char *name, const QString &caption, const QRect &place, int pointSize);
    void addLink(const char *name, const QString &caption, const QRect &place, void (AboutBox::*open)());

    Services m_services;
};

} // namespace hyt
