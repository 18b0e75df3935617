#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace hyt::test {

// One column of a query over a read-only connection of the test's own to a
// running program's database, sorted; the program writes meanwhile. A query
// that fails gives "(query failed)", a file that cannot be opened nothing.
QStringList readColumn(const QString &database, const QString &sql, const QVariantList &values = {});

} // namespace hyt::test
