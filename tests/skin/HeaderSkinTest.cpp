/*
 * Checks how a skinned tree list's header paints its sections and follows the mouse. The fixture
 * builds and shows a list of fixed column widths; the tests then send mouse events to the header's
 * viewport, compare a snapshot of it with the header bitmap, and read the numbers the skin keeps
 * under names such as "HMINDEX" on the header itself. A section's look is 0 for normal, 1 for hot
 * and 2 for pressed. Events and snapshots therefore go through the viewport, while state is asked
 * of its parent.
 */
#include "SkinTestWindow.h"

#include "skin/HeaderHandler.h"
#include "skin/SkinEngine.h"

#include <QHeaderView>
#include <QTreeWidget>

#include <utility>

namespace hyt::test {
namespace {

// The main window's list: five columns of fixed widths, a hidden sixth.
class HeaderSkinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list = window.add(new QTreeWidget, QRect(10, 10, 380, 200));
        list->setColumnCount(6);
        list->setHeaderLabels({QStringLiteral("标题"), QStringLiteral("链接"), QStringLiteral("作者"),
                               QStringLiteral("日期"), QStringLiteral("来源"), QStringLiteral("id")});
        // The five visible widths add up to 340 in a list 380 wide, which leaves bare header on
        // the right for the background and missed-hit checks.
        const int widths[] = {100, 60, 50, 70, 60, 0};
        for (int i = 0; i < 6; ++i)
            list->setColumnWidth(i, widths[i]);
        list->setColumnHidden(5, true);
        // A stretched last section would fill the bare strip and change the width of section 4.
        list->header()->setStretchLastSection(false);
        // Without this, holding the button and moving across the header could drag a section to
        // another place.
        list->header()->setSectionsMovable(false);
        window.show();
        header = list->header();
        viewport = header->viewport();
    }

    // Viewport coordinates, ready for mouse calls: section 1 starts at 100 and is 60 wide, so its
    // centre is at x 130.
    QPoint centreOf(int section) const
    {
        return QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                      viewport->height() / 2);
    }

    // The look a section shows: its top edge is the slice's top row, column 1.
    int drawnLook(const QImage &image, int section) const
    {
        const QRgb top = image.pixel(centreOf(section).x(), 0);
        for (int look = 0; look < 3; ++look) {
            // Each look takes three bitmap columns, so the middle ones compared are 1, 4 and 7.
            // The top row keeps clear of the caption, which is centred in the height.
            if (top == SkinEngine::bitmaps().header.pixel(look * 3 + 1, 0))
                return look;
        }
        // No look matched, so a comparison with 0, 1 or 2 fails.
        return -1;
    }

    SkinTestWindow window;
    QTreeWidget *list = nullptr;
    QHeaderView *header = nullptr;
    QWidget *viewport = nullptr;
};

TEST_F(HeaderSkinTest, BackgroundStretchedAndEverySectionSlicedNormal)
{
    const QImage image = shot(viewport);
    const QImage &skin = SkinEngine::bitmaps().header;
    for (int section = 0; section < 5; ++section)
        EXPECT_EQ(drawnLook(image, section), 0) << section;
    // Right of the last section: the background column.
    const int past = header->sectionViewportPosition(4) + header->sectionSize(4) + 10;
    EXPECT_PIXEL(image, past, 0, skin.pixel(1, 0));
    // Row 19 is the bitmap's last, so the column is stretched over the full height.
    EXPECT_PIXEL(image, past, image.height() - 1, skin.pixel(1, 19));
    // Each section's right column is the separator, darkest in the middle.
    const int right = header->sectionViewportPosition(1) + header->sectionSize(1) - 1;
    // For section 1 this is x 159, that is 100 + 60 - 1.
    EXPECT_PIXEL(image, right, image.height() / 2, 0xFF7AB0D9);
}

TEST_F(HeaderSkinTest, MovingAcrossMakesEachSectionHotInTurn)
{
    for (int section = 0; section < 5; ++section) {
        QTest::mouseMove(viewport, centreOf(section));
        const QImage image = shot(viewport);
        EXPECT_EQ(value(header, "HMINDEX"), section);
        EXPECT_EQ(value(header, "MOUSEFLAG"), 1);
        // Checking all five sections also shows that the one left behind went back to normal.
        for (int other = 0; other < 5; ++other)
            EXPECT_EQ(drawnLook(image, other), other == section ? 1 : 0) << "mouse on " << section << ", " << other;
    }
    // This point is outside the list's rectangle, so the mouse leaves the header altogether.
    QTest::mouseMove(window.widget(), QPoint(395, 295));
    const QImage image = shot(viewport);
    EXPECT_EQ(value(header, "HMINDEX"), -1);
    EXPECT_EQ(value(header, "MOUSEFLAG"), 0);
    EXPECT_EQ(drawnLook(image, 4), 0);
}

TEST_F(HeaderSkinTest, HeldOnSectionTwoItShowsPressedWhileMovingBackAndForth)
{
    QTest::mouseMove(viewport, centreOf(2));
    QTest::mousePress(viewport, Qt::LeftButton, {}, centreOf(2));
    EXPECT_EQ(value(header, "HDINDEX"), 2);
    EXPECT_EQ(drawnLook(shot(viewport), 2), 2);
    // Both neighbours are visited, with a return to the held section after each.
    for (int section : {3, 2, 1, 2}) {
        QTest::mouseMove(viewport, centreOf(section));
        const QImage image = shot(viewport);
        EXPECT_EQ(drawnLook(image, 2), 2) << "mouse on " << section;
        // While the mouse is on section 2 itself, section 3 stands in as the one that must stay
        // normal.
        EXPECT_EQ(drawnLook(image, section == 2 ? 3 : section), 0) << "mouse on " << section;
        EXPECT_EQ(value(header, "HMINDEX"), 2);
    }
    // Released over the header: normal, though the mouse is still on it.
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, centreOf(2));
    EXPECT_EQ(value(header, "HDINDEX"), -1);
    // The hot index outlives the release, so the normal look cannot be explained by its being
    // cleared.
    EXPECT_EQ(value(header, "HMINDEX"), 2);
    EXPECT_EQ(drawnLook(shot(viewport), 2), 0);
}

TEST_F(HeaderSkinTest, ReleasedOutsideTheHeaderItIsHotUntilTheLeave)
{
    QTest::mouseMove(viewport, centreOf(1));
    QTest::mousePress(viewport, Qt::LeftButton, {}, centreOf(1));
    const QPoint below(centreOf(1).x(), viewport->height() + 60);
    QTest::mouseMove(viewport, below);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, below);
    EXPECT_EQ(value(header, "HDINDEX"), -1);
    // The look worked out for the section and the look painted must agree.
    EXPECT_EQ(HeaderHandler::itemLook(*header, 1), 1);
    EXPECT_EQ(drawnLook(shot(viewport), 1), 1);
    // Sent by hand, so that the state can be checked both before and after it.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(viewport, &leave);
    EXPECT_EQ(value(header, "HMINDEX"), -1);
    EXPECT_EQ(drawnLook(shot(viewport), 1), 0);
}

// The columns of a section's dark (text) pixels: first and last, or -1, -1.
std::pair<int, int> inkColumns(const QImage &image, int left, int width)
{
    int first = -1;
    int last = -1;
    for (int x = left; x < left + width; ++x) {
        for (int y = 0; y < image.height(); ++y) {
            // The separator colour 0x7AB0D9 has a grey value of 163, well above this limit, so it
            // is not taken for ink.
            if (qGray(image.pixel(x, y)) < 100) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
    }
    return {first, last};
}

TEST_F(HeaderSkinTest, TextCentredOnOneLineCutWithAnEllipsisAndNoSortMark)
{
    // A sort mark would add ink beside the caption and move the middle of the ink away from the
    // section's centre.
    list->setSortingEnabled(true);
    list->sortByColumn(0, Qt::AscendingOrder);
    list->headerItem()->setText(1, QStringLiteral("链接地址很长很长很长"));
    const QImage image = shot(viewport);
    const int left0 = header->sectionViewportPosition(0);
    // One column less than the width leaves out the separator.
    const auto [first, last] = inkColumns(image, left0, header->sectionSize(0) - 1);
    ASSERT_GE(first, 0) << "the caption is drawn";
    EXPECT_NEAR((first + last) / 2.0, left0 + header->sectionSize(0) / 2.0, 2.0) << "centred, and no sort mark beside it";
    const int left1 = header->sectionViewportPosition(1);
    const auto [first1, last1] = inkColumns(image, left1, header->sectionSize(1) - 1);
    ASSERT_GE(first1, 0);
    EXPECT_GT(first1, left1) << "cut to fit, not spilling over the edge";
    EXPECT_LT(last1, left1 + header->sectionSize(1) - 1);
}

TEST_F(HeaderSkinTest, HitSectionIsTheFirstWhoseEdgesHoldX)
{
    // Section 0 ends and section 1 begins at x 100. Both edges count as inside, so 100 belongs to
    // section 0 and 101 is the first x of section 1.
    const int border = header->sectionViewportPosition(1);
    EXPECT_EQ(HeaderHandler::hitItem(*header, 0), 0);
    EXPECT_EQ(HeaderHandler::hitItem(*header, border), 0);
    EXPECT_EQ(HeaderHandler::hitItem(*header, border + 1), 1);
    EXPECT_EQ(HeaderHandler::hitItem(*header, 370), -1) << "right of the last section";
}

} // namespace
} // namespace hyt::test
