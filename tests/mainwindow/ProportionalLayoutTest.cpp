/*
 * Checks how SaveLayout() records a window's controls and how ApplyLayout() places them again.
 * Saving keeps the window's size as a base and gives a named control a Tag with its left, top,
 * width and height in twips, fifteen to a pixel. Applying reads the Tag, scales it by the current
 * size over the base and rounds to whole pixels. The base is read through static calls that take
 * no window, so it is shared state, and a test saves its own window before it applies.
 */
#include "mainwindow/ProportionalLayout.h"

#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QTest>
#include <QTreeWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <ostream>
#include <memory>
#include <utility>
#include <vector>

using hyt::ProportionalLayout;
using namespace Qt::StringLiterals;

namespace {

// A window like the main one: controls straight on the form, a pane holding
// a browser, and a list whose inner widgets belong to Qt.
class ProportionalLayoutTest : public ::testing::Test {
protected:
    // The expected numbers below rest on exactly 1000 by 700 pixels, so the size is checked again
    // once the window is up. The window owns the controls, and the plain pointers to them are
    // valid as long as it lives.
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(1000, 700);
        label = place(new QLabel(window.get()), "Label1", {8, 32, 845, 457});
        tree = place(new QTreeWidget(window.get()), "TreeView1", {860, 32, 130, 457});
        button = place(new QPushButton(window.get()), "Command1", {861, 8, 75, 23});
        pane = place(new QWidget(window.get()), "Picture1", {0, 500, 1000, 200});
        browser = place(new QWidget(pane), "WebBrowser1", {4, 4, 992, 192});
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_EQ(window->size(), QSize(1000, 700));
    }

    // Returns the widget with its own type, so creating, naming and storing it fit in one
    // statement. The name matters, since ApplyLayout() leaves a control without a design name
    // alone.
    template <typename W>
    static W *place(W *widget, const char *name, QRect geometry)
    {
        widget->setObjectName(QString::fromLatin1(name));
        widget->setGeometry(geometry);
        return widget;
    }

    // Offscreen honours resizing a shown window; fail loudly if it ever does not.
    void resizeWindow(int width, int height)
    {
        window->resize(width, height);
        ASSERT_EQ(window->size(), QSize(width, height));
    }

    // Keyed by object name, so a failed comparison shows which control is off. Rectangles are
    // relative to the parent: the browser's is measured inside the pane.
    std::map<QString, QRect> geometries() const
    {
        std::map<QString, QRect> result;
        for (QWidget *control : std::initializer_list<QWidget *>{label, tree, button, pane, browser})
            result[control->objectName()] = control->geometry();
        return result;
    }

    std::unique_ptr<QWidget> window;
    QLabel *label = nullptr;
    QTreeWidget *tree = nullptr;
    QPushButton *button = nullptr;
    QWidget *pane = nullptr;
    QWidget *browser = nullptr;
};

TEST_F(ProportionalLayoutTest, SaveRecordsBaseSizeAndPlacesInTwipsRelativeToContainer)
{
    ProportionalLayout::SaveLayout(window.get());

    EXPECT_EQ(ProportionalLayout::LayoutBaseWidth(), 15000);
    EXPECT_EQ(ProportionalLayout::LayoutBaseHeight(), 10500);
    // Label1 at (8, 32) gives 8 * 15 = 120 and 32 * 15 = 480. WebBrowser1 is at (4, 4) inside
    // Picture1, so its record starts with 60 and 60 and not with its distance from the window's
    // corner. The three blanks after the last number are part of the record.
    const std::map<QString, QString> expected = {
        {u"Label1"_s, u"120   480   12675   6855   "_s},
        {u"TreeView1"_s, u"12900   480   1950   6855   "_s},
        {u"Command1"_s, u"12915   120   1125   345   "_s},
        {u"Picture1"_s, u"0   7500   15000   3000   "_s},
        {u"WebBrowser1"_s, u"60   60   14880   2880   "_s},
    };
    for (const auto &[name, record] : expected) {
        const QVariant tag = window->findChild<QWidget *>(name)->property("Tag");
        EXPECT_EQ(tag.typeId(), QMetaType::QString) << name.toStdString();
        EXPECT_EQ(tag.toString(), record) << name.toStdString();
    }
}

TEST_F(ProportionalLayoutTest, QtInnerWidgetsAreNotRecorded)
{
    ProportionalLayout::SaveLayout(window.get());

    const auto inner = tree->findChildren<QWidget *>();
    // Without inner widgets the loop below would check nothing and still pass.
    ASSERT_FALSE(inner.isEmpty());
    for (QWidget *widget : inner)
        EXPECT_FALSE(widget->property("Tag").isValid())
            << widget->metaObject()->className() << " " << widget->objectName().toStdString();
}

// Only the window's own controls are placed, even if an unnamed or Qt-named
// widget happens to carry a record.
TEST_F(ProportionalLayoutTest, WidgetsWithoutDesignNameAreNotMoved)
{
    ProportionalLayout::SaveLayout(window.get());
    for (const char *name : {"", "qt_inner"}) {
        auto *widget = place(new QWidget(window.get()), name, {1, 2, 3, 4});
        // If it were applied, this record would put the widget at (10, 10) with 10 by 10 pixels,
        // so an unchanged rectangle proves that it was skipped.
        widget->setProperty("Tag", QStringLiteral("150   150   150   150   "));
        ProportionalLayout::ApplyLayout(window.get());
        EXPECT_EQ(widget->geometry(), QRect(1, 2, 3, 4)) << '"' << name << '"';
    }
    tree->viewport()->setProperty("Tag", QStringLiteral("0   0   0   0   "));
    ProportionalLayout::ApplyLayout(window.get());
    EXPECT_FALSE(tree->viewport()->geometry().isEmpty());
}

struct ScaleCase {
    const char *what;
    QSize window;
    std::map<QString, QRect> expected;
};

// GoogleTest finds this function through the type's namespace and uses it in messages; otherwise
// it would print the case as raw bytes.
void PrintTo(const ScaleCase &c, std::ostream *os)
{
    *os << c.what;
}

class ProportionalLayoutScaleTest : public ProportionalLayoutTest,
                                    public ::testing::WithParamInterface<ScaleCase> {};

// Width and height have separate factors. At half width 845 * 0.5 = 422.5 becomes 423 while the
// height stays 457. WebBrowser1 follows the window's factor as well, so its left edge goes from 4
// to 2 inside the pane.
TEST_P(ProportionalLayoutScaleTest, ControlsScaleWithTheWindowAndRoundToNearestPixel)
{
    ProportionalLayout::SaveLayout(window.get());
    resizeWindow(GetParam().window.width(), GetParam().window.height());

    ProportionalLayout::ApplyLayout(window.get());

    EXPECT_EQ(geometries(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Resizes, ProportionalLayoutScaleTest,
    ::testing::Values(
        // Halves of odd pixel counts (845 / 2, 861 / 2, 75 / 2) round up.
        ScaleCase{"HalfWidth",
                  {500, 700},
                  {{u"Label1"_s, {4, 32, 423, 457}},
                   {u"TreeView1"_s, {430, 32, 65, 457}},
                   {u"Command1"_s, {431, 8, 38, 23}},
                   {u"Picture1"_s, {0, 500, 500, 200}},
                   {u"WebBrowser1"_s, {2, 4, 496, 192}}}},
        ScaleCase{"DoubleHeight",
                  {1000, 1400},
                  {{u"Label1"_s, {8, 64, 845, 914}},
                   {u"TreeView1"_s, {860, 64, 130, 914}},
                   {u"Command1"_s, {861, 16, 75, 46}},
                   {u"Picture1"_s, {0, 1000, 1000, 400}},
                   {u"WebBrowser1"_s, {4, 8, 992, 384}}}}),
    [](const auto &info) { return std::string(info.param.what); });

TEST_F(ProportionalLayoutTest, BaseSizeRestoresRecordedPlacesAfterManyResizes)
{
    ProportionalLayout::SaveLayout(window.get());
    const auto recorded = geometries();

    // Places come from the records and not from the present geometry, so rounding at one size
    // cannot carry over to the next. Even after 0 by 0, which squashes the controls, the return
    // has to be exact.
    for (auto [width, height] : std::vector<std::pair<int, int>>{
             {333, 217}, {1999, 1401}, {1, 1}, {0, 0}, {641, 479}, {1003, 701}}) {
        resizeWindow(width, height);
        ProportionalLayout::ApplyLayout(window.get());
    }
    resizeWindow(1000, 700);
    ProportionalLayout::ApplyLayout(window.get());

    EXPECT_EQ(geometries(), recorded);
}

TEST_F(ProportionalLayoutTest, ControlAddedAfterSaveIsNotMoved)
{
    ProportionalLayout::SaveLayout(window.get());
    // Added after the save, this label has no record and keeps its place, while Label1 scales: 457
    // * 0.5 = 228.5 gives a height of 229.
    auto *late = place(new QLabel(window.get()), "Label2", {5, 6, 50, 20});
    resizeWindow(500, 350);

    ProportionalLayout::ApplyLayout(window.get());

    EXPECT_EQ(late->geometry(), QRect(5, 6, 50, 20));
    EXPECT_EQ(label->geometry(), QRect(4, 16, 423, 229));
}

TEST_F(ProportionalLayoutTest, ZeroBaseSizeLeavesControlsAlone)
{
    // A base of zero would mean dividing by zero. One zero side is enough to leave the controls
    // alone in both directions.
    for (QSize base : {QSize(0, 700), QSize(1000, 0)}) {
        resizeWindow(base.width(), base.height());
        ProportionalLayout::SaveLayout(window.get());
        resizeWindow(1000, 700);
        const auto before = geometries();

        ProportionalLayout::ApplyLayout(window.get());

        EXPECT_EQ(geometries(), before) << base.width() << "x" << base.height();
    }
}

struct RecordCase {
    const char *what;
    const char *record;
    QRect expected;
};

void PrintTo(const RecordCase &c, std::ostream *os)
{
    *os << c.what;
}

class ProportionalLayoutRecordTest : public ProportionalLayoutTest,
                                     public ::testing::WithParamInterface<RecordCase> {};

// At the base size every factor is 1, so the geometry shows the parsed twips.
TEST_P(ProportionalLayoutRecordTest, RecordIsReadPieceByPiece)
{
    // The save is needed for the base size; the record it wrote for Label1 is then replaced by the
    // odd one.
    ProportionalLayout::SaveLayout(window.get());
    label->setProperty("Tag", QString::fromUtf8(GetParam().record));

    ProportionalLayout::ApplyLayout(window.get());

    EXPECT_EQ(label->geometry(), GetParam().expected);
}

// A number counts only when three blanks follow it, and a missing or unreadable one is 0. In
// FourBlanks 150 / 15 = 10 is the left edge and the empty piece makes the top 0, so 300 slides
// into the width as 20, 450 into the height as 30, and 600 is left over.
INSTANTIATE_TEST_SUITE_P(
    OddRecords, ProportionalLayoutRecordTest,
    ::testing::Values(
        RecordCase{"Plain", "150   300   450   600   ", {10, 20, 30, 40}},
        RecordCase{"LeadingBlanks", "  150   300   450   600   ", {10, 20, 30, 40}},
        // The next search starts one past the run's start, so a fourth blank
        // is a run of its own and reads as an empty number.
        RecordCase{"FourBlanks", "150    300   450   600   ", {10, 0, 20, 30}},
        RecordCase{"MissingNumbers", "150   300   ", {10, 20, 0, 0}},
        RecordCase{"LastWithoutBlanks", "150   300   450   600", {10, 20, 30, 0}},
        RecordCase{"NonNumeric", "abc   300   x   600   ", {0, 20, 0, 40}},
        RecordCase{"NumericPrefixAndSign", "150px   -45   450   600   ", {10, -3, 30, 40}},
        RecordCase{"OnlyBlanks", "   ", {0, 0, 0, 0}},
        RecordCase{"Garbage", "\x01\t\xe2\x98\x83;;", {0, 0, 0, 0}}),
    [](const auto &info) { return std::string(info.param.what); });

TEST_F(ProportionalLayoutTest, HugeNumbersStayWithinWidgetLimits)
{
    ProportionalLayout::SaveLayout(window.get());
    // Four hundred nines exceed the largest double, about 1.8e308, and the last piece has two
    // decimal points. Whatever the parser makes of them, the left edge and the width have to end
    // up within Qt's widget limit.
    label->setProperty("Tag", QStringLiteral("-99999999999999999999999   ") + QString(400, u'9')
                                  + QStringLiteral("   99999999999999999999   9.9.9   "));

    ProportionalLayout::ApplyLayout(window.get());

    EXPECT_GE(label->x(), -QWIDGETSIZE_MAX);
    EXPECT_LE(label->width(), QWIDGETSIZE_MAX);
}

} // namespace
