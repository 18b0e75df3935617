#include "promotions/LinkStrip.h"

#include "widgets/LinkLabel.h"
#include "platform/Shell.h"
#include "widgets/Twips.h"
#include "promotions/PromotionLists.h"

#include <QMouseEvent>

namespace hyt {

namespace {

const QColor kWhite(255, 255, 255);
const QColor kFixedBlue(0, 0, 192);
const QColor kFilledBlue(0, 0, 255);
const QColor kHoverRed(255, 0, 0);

// In twips. Labels are 855 by 255, so a step of 960 leaves 105 between columns, and row 1, ending
// at 375, leaves 105 above row 2.
constexpr int kRow1Top = 120;
constexpr int kRow2Top = 480;
constexpr int kColumnStep = 960;

QString labelName(const char *array, int index)
{
    // Index 2 of Label1 gives "Label1(2)".
    return QString::fromLatin1(array) + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
}

} // namespace

LinkStrip::LinkStrip(const Services &services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
{
    setObjectName(QStringLiteral("vbgg"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kWhite);
    setPalette(palette);
    setAutoFillBackground(true);
    // The last column starts at 5 * 960 = 4800 and ends at 5655, inside this width.
    resize(Twips::px(5775), Twips::px(915));
    // Without tracking, Qt reports moves only while a button is held, and a red link would not
    // turn back on a plain move.
    setMouseTracking(true);
    // The labels must exist first, as fillFromLists writes through their pointers.
    buildLabels();
    fillFromLists();
}

LinkLabel *LinkStrip::makeLabel(const QString &name, const QColor &colour, int left, int top)
{
    // The strip is the parent and deletes the label.
    auto *label = new LinkLabel(QString(), colour, m_services.linkCursor, this);
    label->setObjectName(name);
    label->setGeometry(Twips::rect(left, top, 855, 255));
    connect(label, &LinkLabel::hovered, label, [label] { label->setColour(kHoverRed); });
    return label;
}

void LinkStrip::buildLabels()
{
    const QString captions[kFixed] = {QStringLiteral("淘宝特卖"), QStringLiteral("商城导航"), QStringLiteral("天猫商城"),
                                      QStringLiteral("购物比价")};
    const QString tips[kFixed] = {QStringLiteral("集结淘宝上最热卖商品"), QStringLiteral("集结各大购物网站"),
                                  QStringLiteral("淘宝上皇冠店铺总汇"), QStringLiteral("淘宝上皇冠店铺总汇")};
    for (int i = 0; i < kFixed; ++i) {
        LinkLabel *label = makeLabel(labelName("Label1", i), kFixedBlue, i * kColumnStep, kRow1Top);
        label->setText(captions[i]);
        label->setToolTip(tips[i]);
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, kWhite);
        label->setPalette(palette);
        label->setAutoFillBackground(true);
        connect(label, &LinkLabel::clicked, this, [this, i] { LaunchLink(m_services.stripLinks.value(i)); });
        m_label1[i] = label;
    }
    // The filled links run along row 2, then end at the right of row 1: 7 before 6.
    for (int i = 0; i < kFilled; ++i) {
        const bool inRow2 = i < 6;
        const int column = inRow2 ? i : (i == 7 ? 4 : 5);
        LinkLabel *label = makeLabel(labelName("Label2", i), kFilledBlue, column * kColumnStep, inRow2 ? kRow2Top : kRow1Top);
        connect(label, &LinkLabel::clicked, this, [this, i] { LaunchLink(m_filledLinks[i]); });
        m_label2[i] = label;
    }
    // Tab reads the strip as the eye does: row 1 left to right, then row 2.
    LinkLabel *const order[] = {m_label1[0], m_label1[1], m_label1[2], m_label1[3], m_label2[7], m_label2[6],
                                      m_label2[0], m_label2[1], m_label2[2], m_label2[3], m_label2[4], m_label2[5]};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void LinkStrip::fillFromLists()
{
    PromotionLists *lists = m_services.lists;
    // Without lists the eight labels stay blank and their targets empty.
    if (!lists)
        return;
    // Written into the shared lists, so later strips find it there too.
    if (lists->PromotionTitles(0).isEmpty())
        lists->writeBuiltIn(m_services.builtInLinks);
    for (int i = 0; i < kFilled; ++i) {
        m_label2[i]->setText(lists->PromotionTitles(i));
        m_filledLinks[i] = lists->PromotionLinks(i);
    }
}

void LinkStrip::mouseMoveEvent(QMouseEvent *event)
{
    resetColours();
    QWidget::mouseMoveEvent(event);
}

void LinkStrip::resetColours()
{
    for (LinkLabel *label : m_label1)
        label->setColour(kFixedBlue);
    for (LinkLabel *label : m_label2)
        label->setColour(kFixedBlue);
}

void LinkStrip::LaunchLink(const QString &link)
{
    // Web pages only: an empty place or a link to a file or script opens nothing.
    const QUrl url = PromotionLists::webUrl(link);
    // Without a shell a click does nothing.
    if (url.isValid() && m_services.shell)
        m_services.shell->openUrl(url);
}

} // namespace hyt
