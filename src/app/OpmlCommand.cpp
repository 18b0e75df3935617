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
    const QString report = importing ? OpmlTransfer::importReport(outcome) : OpmlTransfer::exportReport(outcome);
    (outcome.ok ? out : err) << report << Qt::endl;
    if (!outcome.ok)
        return 1;
    // The import is committed whole; a reader that runs shows it at once (none may run: nothing to tell).
    if (importing && outcome.added > 0)
        SingleInstance::send(SingleInstance::nameFor(location.folder()), {ReaderMessage::kReloadSources});
    return 0;
}

} // namespace hyt
