/*
 * Gives the sources list a context menu that imports and exports OPML. Import hands the chosen
 * path to an OpmlImports object and returns; the outcome comes back through its finished signal to
 * imported(), which refills the list and shows the report. Export does its work within the call
 * and reports straight away. Both handlers open a file dialog during which the window may be
 * destroyed, so they check guarded pointers before touching members again.
 */
#include "sources/OpmlMenu.h"

#include "feeds/OpmlImports.h"
#include "feeds/OpmlTransfer.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTreeWidget>

namespace hyt {

namespace {

const QString kFilter = QStringLiteral("OPML (*.opml *.xml);;所有文件 (*)");

} // namespace

// m_services takes over the parameter first and m_imports is then chosen from it, so m_services
// must stay declared before m_imports. A fallback OpmlImports is a child of this menu and goes
// with it.
OpmlMenu::OpmlMenu(QTreeWidget *list, Services services)
    : QObject(list)
    , m_list(list)
    , m_services(std::move(services))
    , m_imports(m_services.imports ? m_services.imports : new OpmlImports(nullptr, m_services.databasePath, this))
    , m_import(new QAction(QStringLiteral("导入OPML…"), list))
    , m_export(new QAction(QStringLiteral("导出OPML…"), list))
{
    m_import->setObjectName(QStringLiteral("importOpml"));
    m_export->setObjectName(QStringLiteral("exportOpml"));
    m_import->setEnabled(!m_imports->running());
    connect(m_import, &QAction::triggered, this, &OpmlMenu::importOpml);
    connect(m_export, &QAction::triggered, this, &OpmlMenu::exportOpml);
    connect(m_imports, &OpmlImports::finished, this, &OpmlMenu::imported);
    // An import that ended while no list was open is told once this one is shown.
    QMetaObject::invokeMethod(this, &OpmlMenu::imported, Qt::QueuedConnection);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this, &OpmlMenu::showMenu);
}

void OpmlMenu::showMenu(const QPoint &at)
{
    auto *menu = new QMenu(m_list);
    // popup() returns at once, so the menu lives on the heap and deletes itself on closing. The
    // actions belong to the list or the caller and outlast it, ready for the next menu.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(m_import);
    menu->addAction(m_export);
    if (!m_services.more.isEmpty()) {
        menu->addSeparator();
        menu->addActions(m_services.more);
    }
    // A scroll area reports the position in its viewport's coordinates, not in those of the whole
    // widget.
    menu->popup(m_list->viewport()->mapToGlobal(at));
}

void OpmlMenu::importOpml()
{
    if (!m_services.files)
        return;
    // The window may go while the file is chosen; the import the user chose is the run's all the same.
    const QPointer<OpmlImports> imports(m_imports);
    // The order of the tests below matters: start() needs only `imports`, so it runs even if this
    // menu has gone, and `alive` is tested last because just the line after it touches a member.
    const QPointer<OpmlMenu> alive(this);
    const QString path = m_services.files->openFile(m_list->window(), QStringLiteral("导入OPML"), kFilter);
    if (path.isEmpty() || !imports || !imports->start(path) || !alive)
        return;
    m_import->setEnabled(!imports->running());
}

void OpmlMenu::imported()
{
    // The call queued by the constructor can arrive while an import is running; the finished
    // signal then brings the handler back.
    if (m_imports->running())
        return;
    m_import->setEnabled(true);
    const QString report = m_imports->takeReport();
    if (report.isEmpty())
        return;
    if (m_services.sourcesChanged)
        m_services.sourcesChanged();
    tell(report);
}

void OpmlMenu::exportOpml()
{
    if (!m_services.files)
        return;
    const QPointer<OpmlMenu> alive(this);
    const QString path = m_services.files->saveFile(m_list->window(), QStringLiteral("导出OPML"),
                                                    QStringLiteral("hongyuetai.opml"), kFilter);
    if (path.isEmpty() || !alive)
        return;
    tell(OpmlTransfer::exportReport(OpmlTransfer::exportFile(m_services.databasePath, path)));
}

void OpmlMenu::tell(const QString &text)
{
    if (m_services.boxes)
        m_services.boxes->show(m_list->window(), text);
}

} // namespace hyt
