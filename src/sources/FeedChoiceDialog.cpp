/*
 * Lets the user pick one of several feeds found on a page and hands back its position in the
 * caller's list. choose() runs the dialog and waits; the constructor fills one row per feed, and
 * selected() turns the chosen row back into an index. Cancelling, or accepting with no row
 * selected, gives nullopt.
 */
#include "sources/FeedChoiceDialog.h"

#include "widgets/Twips.h"
#include "widgets/WindowConventions.h"
#include "skin/Skin.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

namespace hyt {

namespace {

using Looks = WindowConventions;

QPushButton *button(const QString &caption, const char *name, const QRect &place, QWidget *parent)
{
    auto *made = new QPushButton(caption, parent);
    made->setObjectName(QLatin1String(name));
    made->setGeometry(place);
    // Buttons inside a QDialog are auto-default unless told otherwise, and Enter would then press
    // one while the focus is in the list.
    made->setAutoDefault(false);
    return made;
}

} // namespace

FeedChoiceDialog::FeedChoiceDialog(const QList<FeedLink> &feeds, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FeedChoice"));
    setWindowTitle(QStringLiteral("选择RSS源"));
    Looks::makeToolWindow(this);
    setFixedSize(Twips::rect(0, 0, 7200, 3840).size());

    auto *label = new QLabel(QStringLiteral("此网页提供多个RSS源，请选择要添加的一个："), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setGeometry(Twips::rect(240, 180, 6720, 255));
    Looks::setTextColour(label, Looks::kNavy);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("ListFeeds"));
    m_list->setGeometry(Twips::rect(240, 540, 6720, 2520));
    Looks::setUpReportList(m_list, {{u"名称", 2400}, {u"链接", 4200}});
    QList<QTreeWidgetItem *> rows;
    for (const FeedLink &feed : feeds)
        rows << new QTreeWidgetItem(QStringList{feed.title, feed.address});
    m_list->addTopLevelItems(rows);
    // With a row selected from the start, OK has an answer at once; an empty list leaves
    // selected() at nullopt.
    if (!rows.isEmpty())
        m_list->setCurrentItem(rows.first());
    Looks::openRowsWith(m_list, [this](QTreeWidgetItem *) { accept(); });

    QPushButton *ok = button(QStringLiteral("确定"), "OKButton", Twips::rect(3720, 3240, 1455, 375), this);
    QPushButton *cancel = button(QStringLiteral("取消"), "CancelButton", Twips::rect(5400, 3240, 1455, 375), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    SkinWindow(this);
}

std::optional<qsizetype> FeedChoiceDialog::selected() const
{
    const QList<QTreeWidgetItem *> rows = m_list->selectedItems();
    if (rows.isEmpty())
        return std::nullopt;
    // The row number stands for the index in feeds only while rows keep the order they were added
    // in.
    return m_list->indexOfTopLevelItem(rows.first());
}

std::optional<qsizetype> FeedChoiceDialog::choose(QWidget *parent, const QList<FeedLink> &feeds)
{
    // The parent may close, and take the dialog with it, while the dialog waits.
    const QPointer<FeedChoiceDialog> dialog = new FeedChoiceDialog(feeds, parent);
    // Must precede exec(), which would otherwise block every window of the application.
    dialog->setWindowModality(Qt::WindowModal);
    const int answer = dialog->exec();
    // If the dialog was destroyed while waiting, exec() returns Rejected, so the null pointer is
    // not followed here, and deleting it below does nothing.
    const std::optional<qsizetype> chosen = answer == QDialog::Accepted ? dialog->selected() : std::nullopt;
    delete dialog;
    return chosen;
}

} // namespace hyt
