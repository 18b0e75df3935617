/*
 * Builds link strips over a shared promotion list and checks their look, their captions, their
 * colours under the mouse and the addresses they open. A strip takes captions and links when it is
 * made, so a test that needs its own list fills it before it calls strip(). Over an empty list,
 * making a strip also writes the built-in entries into that list. Labels are found by object name:
 * Label1 for the fixed links, Label2 for those from the list. FakeShell records what was opened,
 * and whole lists are compared, so a surplus address fails as much as a missing one.
 */
#include "promotions/LinkStrip.h"

#include "promotions/PromotionLists.h"
#include "support/FakeShell.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include <memory>

using namespace hyt;
using namespace hyt::test;

namespace {

const QColor kFixedBlue(0, 0, 192);
// What the list's labels start with. After a reset they show kFixedBlue like the others.
const QColor kFilledBlue(0, 0, 255);
const QColor kRed(255, 0, 0);

// With a prefix ending in a slash and a count of 4 the addresses end in /0 to /3, so an opened
// address tells the index of its label.
QStringList numbered(const QString &prefix, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << prefix + QString::number(i);
    return out;
}

// WindowText is the palette role a QLabel draws its text with.
QColor textColour(const QLabel *label)
{
    return label->palette().color(QPalette::WindowText);
}

// Only a move is sent, no enter or leave. It goes straight to the widget and is handled before
// sendEvent returns, so the colour can be checked at once.
void moveOver(QWidget *widget, const QPoint &at)
{
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

class LinkStripTest : public ::testing::Test {
protected:
    // Each call makes a further strip over the same list and shell. The strips sit behind
    // pointers, so references from earlier calls stay valid when the vector grows.
    LinkStrip &strip()
    {
        LinkStrip::Services services;
        services.lists = &lists;
        services.builtInLinks = numbered(QStringLiteral("https://builtin.example/"), 8);
        services.stripLinks = numbered(QStringLiteral("https://fixed.example/"), 4);
        services.shell = &shell;
        services.linkCursor = QCursor(Qt::PointingHandCursor);
        m_strips.push_back(std::make_unique<LinkStrip>(services));
        return *m_strips.back();
    }

    // Label1 and 2 make the object name Label1(2).
    static QLabel *label(const LinkStrip &s, const char *array, int index)
    {
        auto *found = s.findChild<QLabel *>(QString::fromLatin1(array) + QLatin1Char('(') + QString::number(index) + QLatin1Char(')'));
        EXPECT_NE(found, nullptr) << array << index;
        return found;
    }

    // Label1(0..3) come at 0 to 3 and Label2(0..7) at 4 to 11; the design test relies on this
    // order.
    static QList<QLabel *> all(const LinkStrip &s)
    {
        QList<QLabel *> out;
        for (int i = 0; i < 4; ++i)
            out << label(s, "Label1", i);
        for (int i = 0; i < 8; ++i)
            out << label(s, "Label2", i);
        return out;
    }

    // Captions as they sit on the strip: a row's labels from left to right.
    static QStringList row(const LinkStrip &s, int top)
    {
        QStringList out;
        for (int x = 0; x < 6; ++x) {
            // Columns are 64 apart and labels 57 by 17, so this is the middle of a label whose
            // upper edge is top. Column 5 of the upper row gives (348, 16), inside the label at
            // (320, 8).
            const auto *at = qobject_cast<const QLabel *>(s.childAt(x * 64 + 28, top + 8));
            out << (at ? at->objectName() + QLatin1Char('=') + at->text() : QStringLiteral("nothing"));
        }
        return out;
    }

    PromotionLists lists;
    FakeShell shell;

private:
    // Declared after lists and shell and so destroyed before them, as the strips were given
    // pointers to both.
    std::vector<std::unique_ptr<LinkStrip>> m_strips;
};

} // namespace

TEST_F(LinkStripTest, HasItsDesign)
{
    const LinkStrip &s = strip();
    EXPECT_EQ(s.size(), QSize(385, 61));
    EXPECT_TRUE(s.autoFillBackground());
    EXPECT_EQ(s.palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_TRUE(s.hasMouseTracking());

    const QList<QLabel *> labels = all(s);
    ASSERT_EQ(labels.size(), 12);
    // In the order of all(), not by place: the last two labels stand in the upper row, Label2(7)
    // at 256 to the left of Label2(6) at 320.
    const QRect places[] = {
        {0, 8, 57, 17},   {64, 8, 57, 17},   {128, 8, 57, 17},  {192, 8, 57, 17},                     // Label1(0..3)
        {0, 32, 57, 17},  {64, 32, 57, 17},  {128, 32, 57, 17}, {192, 32, 57, 17}, {256, 32, 57, 17}, // Label2(0..4)
        {320, 32, 57, 17}, {320, 8, 57, 17}, {256, 8, 57, 17},                                        // Label2(5..7)
    };
    for (int i = 0; i < 12; ++i) {
        QLabel *l = labels[i];
        SCOPED_TRACE(l->objectName().toStdString());
        EXPECT_EQ(l->geometry(), places[i]);
        EXPECT_TRUE(l->font().underline());
        EXPECT_EQ(l->font().pointSizeF(), 10.5);
        EXPECT_EQ(l->font().families().value(0), QStringLiteral("宋体"));
        EXPECT_EQ(l->cursor().shape(), Qt::PointingHandCursor);
        const bool fixed = i < 4;
        EXPECT_EQ(l->autoFillBackground(), fixed);
        // The list's labels do not fill their background, so its colour is checked for the fixed
        // ones alone.
        if (fixed) {
            EXPECT_EQ(l->palette().color(QPalette::Window), QColor(Qt::white));
        }
        EXPECT_EQ(textColour(l), fixed ? kFixedBlue : kFilledBlue);
    }

    const QStringList captions{QStringLiteral("淘宝特卖"), QStringLiteral("商城导航"), QStringLiteral("天猫商城"),
                               QStringLiteral("购物比价")};
    const QStringList tips{QStringLiteral("集结淘宝上最热卖商品"), QStringLiteral("集结各大购物网站"),
                           QStringLiteral("淘宝上皇冠店铺总汇"), QStringLiteral("淘宝上皇冠店铺总汇")};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(labels[i]->text(), captions[i]);
        EXPECT_EQ(labels[i]->toolTip(), tips[i]);
    }
}

TEST_F(LinkStripTest, AnEmptyListGetsTheBuiltInListForEveryStrip)
{
    const QStringList row1{QStringLiteral("Label1(0)=淘宝特卖"), QStringLiteral("Label1(1)=商城导航"),
                           QStringLiteral("Label1(2)=天猫商城"), QStringLiteral("Label1(3)=购物比价"),
                           QStringLiteral("Label2(7)=女装频道"), QStringLiteral("Label2(6)=男人频道")};
    const QStringList row2{QStringLiteral("Label2(0)=聚划算"),   QStringLiteral("Label2(1)=淘宝排行"),
                           QStringLiteral("Label2(2)=皇冠店铺"), QStringLiteral("Label2(3)=疯狂购"),
                           QStringLiteral("Label2(4)=家装在线"), QStringLiteral("Label2(5)=美容在线")};
    const LinkStrip &first = strip();
    EXPECT_EQ(row(first, 8), row1);
    EXPECT_EQ(row(first, 32), row2);

    // The entries are now in the list itself and not just on the labels. There are eight, so index
    // 8 is empty.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(lists.PromotionTitles(i), PromotionLists::builtInTitles().at(i));
        EXPECT_EQ(lists.PromotionLinks(i), QStringLiteral("https://builtin.example/") + QString::number(i));
    }
    EXPECT_TRUE(lists.PromotionTitles(8).isEmpty());

    lists.setPromotionLink(0, QStringLiteral("https://changed.example/"));
    // This strip finds a list that is no longer empty and must leave the changed link alone.
    strip();
    EXPECT_EQ(lists.PromotionLinks(0), QStringLiteral("https://changed.example/"));
}

TEST_F(LinkStripTest, AFilledListShowsAsItIs)
{
    // Three entries are enough to make the list count as filled: the other five labels stay blank
    // and get no built-in captions.
    for (int i = 0; i < 3; ++i) {
        lists.setPromotionTitle(i, QStringLiteral("促销") + QString::number(i));
        lists.setPromotionLink(i, QStringLiteral("https://shop.example/") + QString::number(i));
    }
    const LinkStrip &s = strip();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(label(s, "Label2", i)->text(), i < 3 ? QStringLiteral("促销") + QString::number(i) : QString()) << i;
    EXPECT_TRUE(lists.PromotionTitles(3).isEmpty());

    // A strip keeps what it showed: a later list goes to later strips.
    lists.setPromotionTitle(0, QStringLiteral("更新"));
    EXPECT_EQ(label(s, "Label2", 0)->text(), QStringLiteral("促销0"));
}

// A caption from the promotion list document is text, never markup.
TEST_F(LinkStripTest, ACaptionFromTheListShowsItsMarkupAsText)
{
    const QString caption = QStringLiteral("<b>促销</b><img src=x>&amp;");
    lists.setPromotionTitle(0, caption);
    QLabel *shown = label(strip(), "Label2", 0);
    EXPECT_EQ(shown->text(), caption);
    // text() returns the same string either way, so the width decides: as rich text the tags would
    // vanish and the label would need less room than the whole caption.
    EXPECT_GE(shown->sizeHint().width(), shown->fontMetrics().horizontalAdvance(caption)) << "the caption was drawn as rich text";
}

TEST_F(LinkStripTest, ALinkTurnsRedUnderTheMouseUntilTheBackgroundResetsAll)
{
    LinkStrip &s = strip();
    const QPoint background(2, 2);
    // The point must be bare strip for the reset below; the labels begin at y 8.
    ASSERT_EQ(s.childAt(background), nullptr);
    QLabel *fixed = label(s, "Label1", 1);
    QLabel *filled = label(s, "Label2", 6);

    moveOver(fixed, {5, 5});
    EXPECT_EQ(textColour(fixed), kRed);
    moveOver(filled, {5, 5});
    EXPECT_EQ(textColour(filled), kRed);
    EXPECT_EQ(textColour(fixed), kRed);   // leaving a label does not reset it
    EXPECT_EQ(textColour(label(s, "Label2", 5)), kFilledBlue);

    moveOver(&s, background);
    for (const QLabel *l : all(s))
        EXPECT_EQ(textColour(l), kFixedBlue) << l->objectName().toStdString();
}

TEST_F(LinkStripTest, AClickOpensTheLabelsOwnWebLink)
{
    lists.writeBuiltIn(numbered(QStringLiteral("https://shop.example/"), 8));
    // Entries 1 and 3 get a link that is no web address and an empty one; clicks on them must open
    // nothing.
    lists.setPromotionLink(1, QStringLiteral("javascript:alert(1)"));
    lists.setPromotionLink(3, QString());
    LinkStrip &s = strip();
    // The strip opens the link that belongs to the caption it shows.
    lists.setPromotionLink(4, QStringLiteral("https://later.example/"));

    // Of the six clicks the first two open something, and Label2(4) opens shop.example/4, not the
    // later link. The rest are the script link, the empty link, a right button and the background.
    QTest::mouseClick(label(s, "Label1", 2), Qt::LeftButton);
    QTest::mouseClick(label(s, "Label2", 4), Qt::LeftButton);
    QTest::mouseClick(label(s, "Label2", 1), Qt::LeftButton);
    QTest::mouseClick(label(s, "Label2", 3), Qt::LeftButton);
    QTest::mouseClick(label(s, "Label2", 7), Qt::RightButton);
    QTest::mouseClick(&s, Qt::LeftButton, {}, {2, 2});
    EXPECT_EQ(shell.opened, (QList<QUrl>{QUrl(QStringLiteral("https://fixed.example/2")),
                                         QUrl(QStringLiteral("https://shop.example/4"))}));
}

TEST_F(LinkStripTest, TabTakesEveryLinkAndSpaceOrEnterOpensIt)
{
    LinkStrip &s = strip();
    s.show();
    s.activateWindow();
    // Without an active window focusWidget() would give null, and the keys would have no receiver.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&s));
    label(s, "Label1", 0)->setFocus(Qt::TabFocusReason);
    QList<QWidget *> reached;
    for (int i = 0; i < 12; ++i) {
        QWidget *focus = QApplication::focusWidget();
        reached << focus;
        // Even rounds press Return, odd ones Space. Tab follows only then, so each link is opened
        // while it has the focus.
        QTest::keyClick(focus, i % 2 ? Qt::Key_Space : Qt::Key_Return);
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    // As the eye reads the strip: each row left to right, the upper row first.
    QList<QWidget *> links;
    for (QLabel *l : all(s))
        links << l;
    // Pairs compare y first and x second: the row at y 8 comes before the row at y 32, and within
    // a row the left label first.
    std::sort(links.begin(), links.end(), [](const QWidget *a, const QWidget *b) {
        return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
    });
    EXPECT_EQ(reached, links);
    QList<QUrl> expected;
    for (int i = 0; i < 4; ++i)
        expected << QUrl(QStringLiteral("https://fixed.example/%1").arg(i));
    // Label2(7) and Label2(6) close the upper row, so their links come before 0 to 5 of the lower
    // one.
    for (const int i : {7, 6, 0, 1, 2, 3, 4, 5})
        expected << QUrl(QStringLiteral("https://builtin.example/%1").arg(i));
    EXPECT_EQ(shell.opened, expected);
}
