/*
 * Builds the program's description box: fixed text, three links and a button that closes it.
 * Positions are given in twips and converted by Twips::rect. The mail and web captions come from
 * the settings, and a click on a link runs the member function given to addLink(), which hands the
 * target to the opener or the shell if there is one.
 */
#include "views/AboutBox.h"

#include "widgets/LinkLabel.h"
#include "platform/Shell.h"
#include "widgets/SongFont.h"
#include "widgets/Twips.h"
#include "widgets/WindowConventions.h"
#include "views/ItemOpener.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace hyt {

namespace {

using Looks = WindowConventions;

QString description()
{
    return QStringLiteral("鸿阅台:可添加、删除、更新提示RSS等功能。\r\n"
                          "简洁功能完整。特别是上班族和喜欢看新闻又不\r\n"
                          "想错过重要新闻的朋友们。");
}

} // namespace

AboutBox::AboutBox(const Services &services, QWidget *parent)
    : QDialog(parent)
    , m_services(services)
{
    setObjectName(QStringLiteral("Dialog1"));
    setWindowTitle(QStringLiteral("程序说明"));
    Looks::makeToolWindow(this);
    // Closing deletes the box, so it must be created with new, and a pointer to it is invalid
    // after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    // The size has to be set before the links are added, because addLink() limits their width by
    // the box's width().
    setFixedSize(Twips::rect(0, 0, 6495, 3495).size());

    QLabel *label1 = addLabel("Label1", description(), Twips::rect(360, 360, 5775, 855), 12);
    QFont bold = label1->font();
    bold.setBold(true);
    label1->setFont(bold);
    label1->setWordWrap(true);

    addLink("Label2", QStringLiteral("E-mail:") + m_services.settings.makerMail, Twips::rect(1320, 1440, 2175, 255),
            &AboutBox::openMail);
    addLink("Label3", QStringLiteral("网址:") + m_services.settings.makerWeb, Twips::rect(1200, 1920, 2895, 255),
            &AboutBox::openWeb);
    addLink("Label4", QStringLiteral("网站RSS源地址文件 "), Twips::rect(1200, 2400, 2295, 255), &AboutBox::openAddressFile);

    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setGeometry(Twips::rect(2400, 3000, 1215, 375));
    connect(ok, &QPushButton::clicked, this, &QDialog::close);
}

QLabel *AboutBox::addLabel(const char *name, const QString &caption, const QRect &place, int pointSize)
{
    auto *label = new QLabel(caption, this);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(place);
    // Captions are shown literally, so characters that look like markup are not interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setFont(SongFont::font(pointSize));
    Looks::setTextColour(label, Looks::kBlue);
    return label;
}

// Places a link that runs the given member function when clicked. The font is set before the width
// is worked out, since sizeHint() depends on it.
void AboutBox::addLink(const char *name, const QString &caption, const QRect &place, void (AboutBox::*open)())
{
    auto *label = new LinkLabel(caption, Looks::kBlue, m_services.linkCursor, this);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    QFont font = SongFont::font(9);
    font.setUnderline(true);
    label->setFont(font);
    // For example, with a place 145 pixels wide at left 88 in a box of 433, a text of 300 gets
    // 300, one of 400 is cut to 345, and a short one keeps 145.
    label->setGeometry(place);
    // The addresses are settings: the link grows to show them whole, within the box.
    label->resize(qMin(qMax(place.width(), label->sizeHint().width()), width() - place.left()), place.height());
    connect(label, &LinkLabel::clicked, this, open);
}

// Without an opener the click does nothing; the same holds for openWeb().
void AboutBox::openMail()
{
    if (m_services.opener)
        m_services.opener->OpenLink(QStringLiteral("mailto:") + m_services.settings.makerMail);
}

void AboutBox::openWeb()
{
    if (m_services.opener)
        m_services.opener->OpenLink(m_services.settings.makerWeb);
}

void AboutBox::openAddressFile()
{
    // An empty folder would make the path relative to wherever the program was started.
    if (!m_services.shell || m_services.dataFolder.isEmpty())
        return;
    const QString path = QDir(m_services.dataFolder).filePath(addressFileName());
    // The file may be missing from the data folder; then the click does nothing, and the shell is
    // not asked to open a path that is not there.
    if (!QFileInfo(path).isFile())
        return;
    m_services.shell->openUrl(QUrl::fromLocalFile(path));
}

} // namespace hyt
