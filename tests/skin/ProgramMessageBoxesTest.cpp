#include "platform/QtMessageBoxes.h"
#include "skin/Skin.h"
#include "support/SkinProbe.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace hyt {
namespace {

// The program's own message boxes, opened from a skinned window, wear the skin
// with every button, once however often they open, and leave the count as it was.
class ProgramMessageBoxesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(300, 200);
        new QPushButton(QStringLiteral("添加"), &window);
        SkinWindow(&window);
        window.show();
        before = SkinnedWindowCount();
    }
    void TearDown() override { DetachSkin(&window); }

    // Looks at the box once its loop runs, then presses its first button.
    void whileOpen(const std::function<void(QMessageBox &)> &look)
    {
        QTimer::singleShot(0, [look] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            look(*box);
            box->buttons().first()->click();
        });
    }

    QWidget window;
    int before = 0;
    QtMessageBoxes boxes;
};

TEST_F(ProgramMessageBoxesTest, QuestionsAndNoticesAreSkinnedOnceAndCountedBack)
{
    int whileShown = -1;
    const auto look = [&](QMessageBox &box) {
        EXPECT_TRUE(buttonsSkinned(&box));
        for (QAbstractButton *button : box.buttons())
            EXPECT_TRUE(skinAttached(button)) << button->text().toStdString();
        EXPECT_GT(SkinnedWindowCount(), before);
        if (whileShown < 0)
            whileShown = SkinnedWindowCount();
    };
    for (int time = 0; time < 2; ++time) {
        whileOpen(look);
        boxes.askYesNo(&window, QStringLiteral("确定要删除当前RSS源吗?"));
        EXPECT_EQ(SkinnedWindowCount(), before) << time;
    }
    whileOpen([&](QMessageBox &box) {
        look(box);
        EXPECT_LT(SkinnedWindowCount(), whileShown) << "one button, not two";
    });
    boxes.inform(&window, QStringLiteral("请输入名称和地址!"));
    EXPECT_EQ(SkinnedWindowCount(), before);
}

// The program ends, or the window goes, while a box of its waits for an answer.
TEST_F(ProgramMessageBoxesTest, AWindowDeletedUnderItsQuestionTakesTheBoxAndAnswersNo)
{
    auto *owner = new QWidget;
    owner->show();
    QTimer::singleShot(0, owner, [owner] { owner->deleteLater(); });
    EXPECT_FALSE(boxes.askYesNo(owner, QStringLiteral("确定要删除当前记录吗")));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
} // namespace hyt
