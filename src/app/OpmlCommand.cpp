#include "app/OpmlCommand.h"

#include "app/ReaderMessage.h"
#include "app/SingleInstance.h"
#include "feeds/OpmlTransfer.h"
#include "store/StoreLocation.h"

#include <QTextStream>

namespace hyt {

int OpmlCommand::run(const CommandLine::Request &request, QTextStream &out, QTextStream &err)
{
    const bool importing = request.action == CommandLine::Action::ImportOpml;
    // The same files the window would use, copied in on a first start alike.
    const StoreLocation location = StoreLocation::forThisProgram();
    location.provide();
    const QString database = location.databasePath();
    const OpmlTransfer::Outcome outcome = importing ? OpmlTransfer::importFile(database, request.file)
                                                    : OpmlTransfer::exportFile(database, request.file);
    if (!outcome.ok) {
        err << (importing ? QStringLiteral("导入OPML失败：") : QStringLiteral("导出OPML失败：")) << outcome.error << Qt::endl;
        return 1;
    }
    if (!importing) {
        out << QStringLiteral("已导出 %1 个RSS源。").arg(outcome.added) << Qt::endl;
        return 0;
    }
    // The import is committed whole; a reader that runs shows it at once (none may run: nothing to tell).
    if (outcome.added > 0)
        SingleInstance::send(SingleInstance::nameFor(location.folder()), {ReaderMessage::kReloadSources});
    out << QStringLiteral("已导入 %1 个RSS源，%2 个已存在。").arg(outcome.added).arg(outcome.existing) << Qt::endl;
    return 0;
}

} // namespace hyt
