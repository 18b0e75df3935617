/*
 * Checks how the skin is put on and taken off widget trees, and how the count of skinned widgets
 * follows. Attaching a widget covers its descendants that are not windows, while dialogs, popup
 * lists and later children join when they are shown. The bitmaps are shared and go when the count
 * falls to 0. Because that count is global, the fixture measures from the value it found at the
 * start and expects the same value at the end.
 */
#include "skin/Skin.h"
#include "skin/SkinClassGroup.h"
#include "skin/SkinEngine.h"
#include "skin/SkinStyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleFactory>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace hyt {
namespace {

bool attached(const QWidget *widget)
{
    // A missing property reads as 0, so an unskinned widget fails the first test. The engine's
    // state must exist as well; one record without the other is not attached.
    return widget->property("PROCADDR").toULongLong() != 0 && SkinEngine::stateOf(widget) != nullptr;
}

// The widget and its descendants that are not windows: what one attach counts.
int treeSize(const QWidget *widget)
{
    int size = 1;
    // children() also holds layouts and other plain objects, so the type is checked before the
    // cast. Child windows, such as a combo's popup, are counted apart.
    for (QObject *child : widget->children()) {
        if (child->isWidgetType() && !static_cast<QWidget *>(child)->isWindow())
            size += treeSize(static_cast<QWidget *>(child));
    }
    return size;
}

// A window like the program's: a list, buttons, and a pane holding a container
// holding more.
std::unique_ptr<QWidget> makeForm()
{
    auto form = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(form.get());
    layout->addWidget(new QTreeWidget);
    layout->addWidget(new QPushButton(QStringLiteral("查询")));
    auto *pane = new QFrame;
    auto *inner = new QFrame(pane);
    new QPushButton(QStringLiteral("添加"), inner);
    new QLineEdit(inner);
    layout->addWidget(pane);
    form->resize(300, 240);
    return form;
}

// Runs a step once the dialog's own event loop has started.
void whileOpen(QDialog &dialog, const std::function<void()> &step)
{
    // The timer is set first because exec() blocks until the dialog closes. With the dialog as
    // context, the call is dropped if the dialog dies early. done() ends exec() without deleting
    // the dialog, so it can be opened again.
    QTimer::singleShot(0, &dialog, [&dialog, step] {
        step();
        dialog.done(0);
    });
    dialog.exec();
}

class SkinEngineTest : public ::testing::Test {
protected:
    void SetUp() override { baseCount = SkinnedWindowCount(); }
    void TearDown() override
    {
        // The test body's locals are already destroyed here; queued events get to run before the
        // count is compared.
        QCoreApplication::processEvents();
        EXPECT_EQ(SkinnedWindowCount(), baseCount) << "every test leaves the count as it found it";
    }
    int baseCount = 0;
};

TEST_F(SkinEngineTest, NoWindowBuildsTheSkinsAndCountsNothing)
{
    EXPECT_EQ(SkinWindow(nullptr), 0);
    EXPECT_TRUE(SkinsBuilt());
    EXPECT_EQ(SkinnedWindowCount(), baseCount);
    EXPECT_FALSE(SkinEngine::bitmaps().isNull());
    EXPECT_EQ(AttachSkin(nullptr), 0);
    EXPECT_EQ(DetachSkin(nullptr), 0);
}

TEST_F(SkinEngineTest, WholeTreeAttachedOnceAndDetachedAgain)
{
    auto form = makeForm();
    const int size = treeSize(form.get());
    // makeForm() creates seven widgets by name, so a size above 8 shows that the tree widget's
    // inner parts are counted too.
    ASSERT_GT(size, 8);

    EXPECT_EQ(SkinWindow(form.get()), 1);
    EXPECT_EQ(SkinWindow(form.get()), 0);
    EXPECT_EQ(AttachSkin(form.get()), 0);
    EXPECT_EQ(SkinnedWindowCount(), baseCount + size);
    for (QWidget *widget : form->findChildren<QWidget *>()) {
        EXPECT_TRUE(attached(widget)) << widget->metaObject()->className();
        EXPECT_TRUE(qobject_cast<SkinStyle *>(widget->style())) << widget->metaObject()->className();
    }
    EXPECT_TRUE(attached(form.get()));

    EXPECT_EQ(DetachSkin(form.get()), 1);
    EXPECT_EQ(DetachSkin(form.get()), 0);
    EXPECT_EQ(SkinnedWindowCount(), baseCount);
    for (QWidget *widget : form->findChildren<QWidget *>()) {
        // The property has to be removed, not zeroed: a stored 0 would still be valid.
        EXPECT_FALSE(widget->property("PROCADDR").isValid());
        EXPECT_EQ(widget->style(), QApplication::style());
    }
}

TEST_F(SkinEngineTest, WidgetWithAStyleOfItsOwnGetsItBack)
{
    QWidget form;
    std::unique_ptr<QStyle> own(QStyleFactory::create(QStringLiteral("Windows")));
    auto *button = new QPushButton(QStringLiteral("确定"), &form);
    // setStyle() does not take ownership, so own keeps the style alive and its pointer can be
    // compared after detaching.
    button->setStyle(own.get());
    SkinWindow(&form);
    EXPECT_TRUE(qobject_cast<SkinStyle *>(button->style()));
    DetachSkin(&form);
    EXPECT_EQ(button->style(), own.get());
}

TEST_F(SkinEngineTest, DestroyedWidgetsAreCountedDown)
{
    auto form = makeForm();
    SkinWindow(form.get());
    const int skinned = SkinnedWindowCount();
    // This button has no child widgets, so exactly one leaves the count. Resetting the form takes
    // the rest without any DetachSkin() call.
    delete form->findChild<QPushButton *>();
    EXPECT_EQ(SkinnedWindowCount(), skinned - 1);
    form.reset();
    EXPECT_EQ(SkinnedWindowCount(), baseCount);
}

TEST_F(SkinEngineTest, LaterChildrenAreAttachedWhenPolished)
{
    auto form = makeForm();
    SkinWindow(form.get());
    form->show();
    auto *late = new QFrame(form.get());
    auto *button = new QPushButton(QStringLiteral("删除当前RSS源"), late);
    // Nothing attaches these two explicitly: showing the frame polishes it and its button, and
    // that brings them in.
    late->show();
    EXPECT_TRUE(attached(late));
    EXPECT_TRUE(attached(button));
}

TEST_F(SkinEngineTest, LastWindowGoneReleasesTheSkinsAndTheNextRebuildsThem)
{
    // The bitmaps are released only at a count of 0, out of reach while something else is still
    // skinned.
    if (baseCount != 0)
        GTEST_SKIP() << "another window is still skinned";
    auto form = makeForm();
    SkinWindow(form.get());
    EXPECT_TRUE(SkinsBuilt());
    form.reset();
    EXPECT_EQ(SkinnedWindowCount(), 0);
    EXPECT_FALSE(SkinsBuilt());
    EXPECT_TRUE(SkinEngine::bitmaps().isNull());

    auto next = makeForm();
    SkinWindow(next.get());
    EXPECT_TRUE(SkinsBuilt());
    EXPECT_FALSE(SkinEngine::bitmaps().isNull());
    EXPECT_TRUE(qobject_cast<SkinStyle *>(next->style()));
}

TEST_F(SkinEngineTest, MessageBoxIsAttachedOnceHoweverOftenShownAndCountedBackWhenGone)
{
    auto form = makeForm();
    SkinWindow(form.get());
    form->show();
    const int skinned = SkinnedWindowCount();
    {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("鸿阅台"), QStringLiteral("请输入名称和地址!"),
                        QMessageBox::Yes | QMessageBox::No, form.get());
        int whileShown = 0;
        for (int time = 0; time < 2; ++time) {
            whileOpen(box, [&] {
                EXPECT_TRUE(attached(&box));
                for (QAbstractButton *button : box.buttons())
                    EXPECT_TRUE(attached(button));
                // The first opening sets the mark; the second must match it, so reopening attaches
                // nothing twice.
                if (time == 0)
                    whileShown = SkinnedWindowCount();
                EXPECT_EQ(SkinnedWindowCount(), whileShown);
            });
        }
        EXPECT_EQ(whileShown, skinned + treeSize(&box));
    }
    EXPECT_EQ(SkinnedWindowCount(), skinned);
}

TEST_F(SkinEngineTest, ParentlessDialogIsAttachedOnlyWhileSomethingIsSkinned)
{
    QDialog lonely;
    new QPushButton(QStringLiteral("确定"), &lonely);
    lonely.show();
    // This dialog has no skinned parent, so the outcome depends on whether earlier tests left
    // something skinned. The second dialog, shown beside a skinned form, must be attached.
    EXPECT_EQ(SkinEngine::stateOf(&lonely) != nullptr, baseCount > 0);
    lonely.hide();
    if (SkinEngine::stateOf(&lonely))
        DetachSkin(&lonely);

    auto form = makeForm();
    SkinWindow(form.get());
    QDialog about;
    auto *ok = new QPushButton(QStringLiteral("确定"), &about);
    about.show();
    EXPECT_TRUE(attached(&about));
    EXPECT_TRUE(attached(ok));
}

TEST_F(SkinEngineTest, ComboListIsAttachedOnceAndGoesWithItsCombo)
{
    auto form = makeForm();
    auto *combo = new QComboBox(form.get());
    combo->setEditable(true);
    combo->addItems({QStringLiteral("所有来源"), QStringLiteral("新闻")});
    SkinWindow(form.get());
    form->show();
    const int skinned = SkinnedWindowCount();

    combo->showPopup();
    QWidget *list = combo->view()->window();
    ASSERT_NE(list, form.get());
    EXPECT_TRUE(attached(list));
    EXPECT_EQ(ClassGroupOf(list), SkinClassGroup::DropDownList);
    const int withList = SkinnedWindowCount();
    EXPECT_EQ(withList, skinned + treeSize(list));
    combo->hidePopup();
    combo->showPopup();
    combo->hidePopup();
    EXPECT_EQ(SkinnedWindowCount(), withList);

    const int comboSize = treeSize(combo);
    // Detaching the combo takes its list along, though comboSize leaves the list out because it is
    // a window. With 30 skinned, a combo of 2 and a list of 5, the count goes from 35 to 28, back
    // to 35 once reattached and reopened, and to 28 after the delete.
    DetachSkin(combo);
    EXPECT_FALSE(attached(list));
    EXPECT_EQ(SkinnedWindowCount(), skinned - comboSize);
    AttachSkin(combo);
    combo->showPopup();
    combo->hidePopup();
    EXPECT_EQ(SkinnedWindowCount(), withList);
    delete combo;
    EXPECT_EQ(SkinnedWindowCount(), skinned - comboSize);
}

TEST_F(SkinEngineTest, ClassGroupsOfQtsControls)
{
    QWidget form;
    QDialog dialog;
    QMessageBox box;
    auto *combo = new QComboBox(&form);
    auto *tree = new QTreeWidget(&form);
    QMenu menu(&form);
    // Groups can be told with nothing skinned or shown. A tree widget has no group while its
    // header has one, and view() makes the combo create its popup, so the list can be asked about
    // before it opens.
    const std::pair<const QWidget *, SkinClassGroup> cases[] = {
        {&form, SkinClassGroup::DialogOrForm},
        {&dialog, SkinClassGroup::DialogOrForm},
        {&box, SkinClassGroup::DialogOrForm},
        {new QPushButton(&form), SkinClassGroup::PushButton},
        {combo, SkinClassGroup::ComboBox},
        {combo->view()->window(), SkinClassGroup::DropDownList},
        {new QCheckBox(&form), SkinClassGroup::CheckBox},
        {new QRadioButton(&form), SkinClassGroup::OptionButton},
        {new QProgressBar(&form), SkinClassGroup::ProgressBar},
        {tree->header(), SkinClassGroup::Header},
        {tree, SkinClassGroup::None},
        {new QLineEdit(&form), SkinClassGroup::None},
        {&menu, SkinClassGroup::None},
        {nullptr, SkinClassGroup::None},
    };
    for (const auto &[widget, group] : cases)
        EXPECT_EQ(ClassGroupOf(widget), group) << (widget ? widget->metaObject()->className() : "none");
}

} // namespace
} // namespace hyt
