#include "sources/OpmlMenu.h"

#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"

#include <QAction>
#include <QMenu>
#include <QTreeWidget>

namespace hyt {

namespace {

const QString kFilter = QStringLiteral("OPML (*.opml *.xml);;所有文件 (*)");

} // namespace

OpmlMenu::OpmlMenu(QTreeWidget *list, Services services)
    : QObject(list)
    , m_list(list)
    , m_services(std::move(services))
    , m_import(new QAction(QStringLiteral("导入OPML…"), list))
    , m_export(new QAction(QStringLiteral("导出OPML…"), list))
{
    m_import->setObjectName(QStringLiteral("importOpml"));
    m_export->setObjectName(QStringLiteral("exportOpml"));
    connect(m_import, &QAction::triggered, this, &OpmlMenu::importOpml);
    connect(m_export, &QAction::triggered, this, &OpmlMenu::exportOpml);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this, &OpmlMenu::showMenu);
}

OpmlMenu::~OpmlMenu()
{
    m_client.cancel();
}

void OpmlMenu::showMenu(const QPoint &at)
{
    auto *menu = new QMenu(m_list);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(m_import);
    menu->addAction(m_export);
    if (!m_services.more.isEmpty()) {
        menu->addSeparator();
        menu->addActions(m_services.more);
    }
    menu->popup(m_list->viewport()->mapToGlobal(at));
}

void OpmlMenu::importOpml()
{
    if (!m_services.files)
        return;
    const QString path = m_services.files->openFile(m_list->window(), QStringLiteral("导入OPML"), kFilter);
    if (path.isEmpty())
        return;
    std::function<OpmlTransfer::Outcome()> job = [database = m_services.databasePath, path] {
        return OpmlTransfer::importFile(database, path);
    };
    if (!m_services.worker) {
        imported(job());
        return;
    }
    m_import->setEnabled(false);
    m_services.worker->run<OpmlTransfer::Outcome>(m_client, std::move(job),
                                                   [this](OpmlTransfer::Outcome &outcome) { imported(outcome); });
}

void OpmlMenu::imported(const OpmlTransfer::Outcome &outcome)
{
    m_import->setEnabled(true);
    if (m_services.sourcesChanged)
        m_services.sourcesChanged();
    tell(OpmlTransfer::importReport(outcome));
}

void OpmlMenu::exportOpml()
{
    if (!m_services.files)
        return;
    const QString path = m_services.files->saveFile(m_list->window(), QStringLiteral("导出OPML"),
                                                    QStringLiteral("hongyuetai.opml"), kFilter);
    if (path.isEmpty())
        return;
    tell(OpmlTransfer::exportReport(OpmlTransfer::exportFile(m_services.databasePath, path)));
}

void OpmlMenu::tell(const QString &text)
{
    if (m_services.boxes)
        m_services.boxes->inform(m_list->window(), text);
}

} // namespace hyt
