/*
 * Drives DatabaseView through its cursor-style calls and checks the effects on a real SQLite file.
 * A view is given a database name and a record source, refreshed, and then stepped, searched,
 * edited or deleted from. A save runs addNew or edit, then setValue, then update. A table name as
 * the source gives rows that can be changed, while a select gives a read-only snapshot. Results
 * are mostly read back by direct SQL or through a second view, so a view's own state cannot hide a
 * wrong write. Tests that need a database build their own TempDatabase and share no rows.
 */
#include "store/DatabaseView.h"

#include "support/TempDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using hyt::DatabaseView;
using hyt::test::TempDatabase;

namespace {

// Returns void because ASSERT_TRUE expands to a plain return. A failed refresh therefore ends only
// this helper, and the test body that called it carries on.
void openOn(DatabaseView &view, const QString &path, const QString &source)
{
    view.setDatabaseName(path);
    view.setRecordSource(source);
    ASSERT_TRUE(view.refresh());
}

// Runs one complete save and reports whether all of it worked. The && chain stops at the first
// refusal, so on a view that never opened, addNew returns false and neither setValue nor update is
// reached. The column kk is left unset, which later tests rely on when they expect 0 there.
bool addItem(DatabaseView &items, const QString &title, const QString &link = QStringLiteral("http://a.example/"))
{
    return items.addNew() && items.setValue(QStringLiteral("bt"), title) && items.setValue(QStringLiteral("lj"), link)
        && items.setValue(QStringLiteral("id"), QStringLiteral("1")) && items.update();
}

} // namespace

// After a failed refresh, each call on the view must return a plain failure, so callers need no
// separate check that the file opened. The same expectations run for a file that does not exist
// and for one that is not a database.
TEST(DatabaseView, MissingOrUnreadableFileFailsSoftlyAndCreatesNothing)
{
    QTemporaryDir dir;
    const QString missing = dir.path() + QStringLiteral("/rss.mdb");
    const QString garbage = dir.path() + QStringLiteral("/garbage.mdb");
    {
        // The inner scope closes the file, which flushes the bytes to disk before a view tries to
        // open it.
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    for (const QString &path : {missing, garbage}) {
        DatabaseView view;
        view.setDatabaseName(path);
        view.setRecordSource(QStringLiteral("newrss"));
        EXPECT_FALSE(view.refresh());
        EXPECT_TRUE(view.isEof());
        // Here findFirst itself returns false because no search could run. On an open view a
        // search without a hit returns true, and only noMatch tells the difference.
        EXPECT_FALSE(view.findFirst(QStringLiteral("bt"), QStringLiteral("x")));
        EXPECT_TRUE(view.noMatch());
        EXPECT_FALSE(view.value(QStringLiteral("bt")).isValid());
        EXPECT_FALSE(view.edit());
        EXPECT_FALSE(addItem(view, QStringLiteral("t")));
        EXPECT_FALSE(view.remove());
    }
    // SQLite normally creates a missing file when it opens one, so the view has to prevent that.
    // The unreadable file must also keep its 4096 bytes rather than be turned into an empty
    // database.
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_EQ(QFileInfo(garbage).size(), 4096);
}

// The reader is refreshed while the table is still empty, so each hit also shows that findFirst
// looks at the table as it is now and not at rows remembered from the refresh.
TEST(DatabaseView, AnyTextIsStoredAndFoundIgnoringCase)
{
    TempDatabase db;
    DatabaseView writer, reader;
    openOn(writer, db.path(), QStringLiteral("newrss"));
    openOn(reader, db.path(), QStringLiteral("newrss"));
    // These texts would break a statement built by pasting strings together, or match too much if
    // the search used patterns. The last one is a null QString. Null and empty strings compare
    // equal in Qt, so for that entry the test proves that the row is found, not which of the two
    // was stored.
    const QString titles[] = {
        QStringLiteral("O'Brien's 'quoted' news"),
        QStringLiteral("x'; DROP TABLE newrss; --"),
        QStringLiteral("\"double\" % _ * ? # [a-z]"),
        QStringLiteral("中文标题：经济增长"),
        QString(),
    };
    for (const QString &title : titles) {
        ASSERT_TRUE(addItem(writer, title)) << title.toStdString();
        ASSERT_TRUE(reader.findFirst(QStringLiteral("bt"), title)) << title.toStdString();
        EXPECT_FALSE(reader.noMatch()) << title.toStdString();
        EXPECT_EQ(reader.value(QStringLiteral("bt")).toString(), title);
        // The helper never writes kk, so the 0 comes from the table's default or from a null value
        // read as a number.
        EXPECT_EQ(reader.value(QStringLiteral("kk")).toInt(), 0);
    }
    ASSERT_TRUE(addItem(writer, QStringLiteral("Hello World")));
    ASSERT_TRUE(reader.findFirst(QStringLiteral("bt"), QStringLiteral("HELLO world")));
    EXPECT_EQ(reader.value(QStringLiteral("bt")).toString(), QStringLiteral("Hello World"));
    // Five listed titles plus Hello World make 6. The count also shows that the text containing
    // DROP TABLE was stored as data and never executed.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from newrss")).toInt(), 6);
}

// A search that fails must give up the row found before it. If the view stayed on the earlier row,
// a caller that forgot to check noMatch would edit the wrong item.
TEST(DatabaseView, FindWithoutMatchLeavesNoRowSoEditChangesNothing)
{
    TempDatabase db;
    DatabaseView items;
    openOn(items, db.path(), QStringLiteral("newrss"));
    ASSERT_TRUE(addItem(items, QStringLiteral("first"), QStringLiteral("http://one.example/")));
    ASSERT_TRUE(items.findFirst(QStringLiteral("lj"), QStringLiteral("http://one.example/")));
    ASSERT_FALSE(items.noMatch());

    // True means the search ran, not that it found something; noMatch carries the outcome.
    ASSERT_TRUE(items.findFirst(QStringLiteral("lj"), QStringLiteral("http://none.example/")));
    EXPECT_TRUE(items.noMatch());
    EXPECT_TRUE(items.isEof());
    EXPECT_FALSE(items.edit());
    // The result is ignored on purpose of the scenario: with no edit in progress the value has
    // nowhere to go, and the update that follows must refuse.
    items.setValue(QStringLiteral("kk"), 1);
    EXPECT_FALSE(items.update());
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from newrss where kk <> 0")).toInt(), 0);
}

// Three rows share one link, and the search spells its scheme and host in capitals. The hit must
// be the row added first, and the save must be tied to that row and not to the link that was
// searched for.
TEST(DatabaseView, FindsTheFirstRowInTableOrderAndEditsOnlyIt)
{
    TempDatabase db;
    DatabaseView items;
    openOn(items, db.path(), QStringLiteral("newrss"));
    for (const char *title : {"a", "b", "c"})
        ASSERT_TRUE(addItem(items, QString::fromLatin1(title), QStringLiteral("http://same.example/")));
    ASSERT_TRUE(items.findFirst(QStringLiteral("lj"), QStringLiteral("HTTP://SAME.example/")));
    EXPECT_EQ(items.value(QStringLiteral("bt")).toString(), QStringLiteral("a"));
    ASSERT_TRUE(items.edit());
    items.setValue(QStringLiteral("kk"), 1);
    ASSERT_TRUE(items.update());
    // The view still stands on the saved row after update and shows the new value. A 1 in kk reads
    // back as 1, unlike a 1 in gx of the sources table, which reads back as -1.
    EXPECT_EQ(items.value(QStringLiteral("kk")).toInt(), 1);
    // A save applied by link would have given a,b,c here.
    EXPECT_EQ(db.scalar(QStringLiteral("select group_concat(bt) from newrss where kk = 1")).toString(), QStringLiteral("a"));
}

// Two views stay open on the same table. A change saved through one must appear in the other when
// it next searches, without a new refresh.
TEST(DatabaseView, RowsSavedThroughOneViewAreSeenByAnotherAtItsNextStep)
{
    TempDatabase db;
    DatabaseView sourcesWindow, mainWindow;
    openOn(sourcesWindow, db.path(), QStringLiteral("csb"));
    openOn(mainWindow, db.path(), QStringLiteral("csb"));
    ASSERT_TRUE(mainWindow.findFirst(QStringLiteral("csm"), QStringLiteral("gb")));
    EXPECT_EQ(mainWindow.value(QStringLiteral("cs")).toInt(), -1);

    ASSERT_TRUE(sourcesWindow.findFirst(QStringLiteral("csm"), QStringLiteral("gb")));
    ASSERT_TRUE(sourcesWindow.edit());
    sourcesWindow.setValue(QStringLiteral("cs"), 0);
    ASSERT_TRUE(sourcesWindow.update());

    // The repeated search is what fetches the changed row, so the value goes from -1 to 0.
    ASSERT_TRUE(mainWindow.findFirst(QStringLiteral("csm"), QStringLiteral("gb")));
    EXPECT_EQ(mainWindow.value(QStringLiteral("cs")).toInt(), 0);
    // The other settings row must keep its value, which was 0 before the save as well.
    EXPECT_EQ(db.scalar(QStringLiteral("select cs from csb where csm='yc'")).toInt(), 0);
}

// The select compares gx with -1, so a flag written as 1 would be missed unless it is turned into
// -1. Both ways of saving, addNew and edit, have to give that result.
TEST(DatabaseView, UpdateFlagWrittenAsOneCountsForTheUpdateQuery)
{
    TempDatabase db;
    // Clears the flags that the delivered rows carry, so the select below can return only the two
    // rows this test marks.
    db.exec(QStringLiteral("update rssid set gx = 0"));
    DatabaseView sources, pass;
    openOn(sources, db.path(), QStringLiteral("rssid"));
    ASSERT_TRUE(sources.addNew());
    sources.setValue(QStringLiteral("bt"), QStringLiteral("added"));
    sources.setValue(QStringLiteral("lj"), QStringLiteral("http://added.example/rss"));
    sources.setValue(QStringLiteral("gx"), 1);
    ASSERT_TRUE(sources.update());
    ASSERT_TRUE(sources.findFirst(QStringLiteral("lj"), QStringLiteral("http://www.people.com.cn/rss/politics.xml")));
    ASSERT_TRUE(sources.edit());
    sources.setValue(QStringLiteral("gx"), 1);
    ASSERT_TRUE(sources.update());
    EXPECT_EQ(sources.value(QStringLiteral("gx")).toInt(), -1);

    // The delivered row is expected first although it was saved second, because the rows come in
    // table order and not in the order of the saves.
    openOn(pass, db.path(), QStringLiteral("select * from rssid where gx=-1"));
    QStringList names;
    for (; !pass.isEof(); pass.moveNext())
        names << pass.value(QStringLiteral("bt")).toString();
    EXPECT_EQ(names, (QStringList{QStringLiteral("人民网 时政"), QStringLiteral("added")}));
}

// A select can be stepped and searched like a table, but nothing may be saved through it.
TEST(DatabaseView, SelectIsAReadOnlySnapshotInQueryOrder)
{
    TempDatabase db;
    DatabaseView view;
    openOn(view, db.path(), QStringLiteral("select id, bt from rssid where gx=-1"));
    int rows = 0;
    QString lastId;
    for (; !view.isEof(); view.moveNext()) {
        ++rows;
        lastId = view.value(QStringLiteral("id")).toString();
    }
    EXPECT_EQ(rows, db.scalar(QStringLiteral("select count(*) from rssid where gx=-1")).toInt());
    // Comparing the last id with the table's highest one works because the delivered sources are
    // all flagged with -1, so the filter does not drop the final row.
    EXPECT_EQ(lastId, db.scalar(QStringLiteral("select max(id) from rssid")).toString());
    // The loop has already stepped past the last row, and a further step is refused.
    EXPECT_FALSE(view.moveNext());
    // The search starts from the top even though the view stands at the end. It also puts the view
    // on a row, so the refusals below come from the source being a select and not from the lack of
    // a current row.
    ASSERT_TRUE(view.findFirst(QStringLiteral("bt"), QStringLiteral("bbc 中文网")));
    EXPECT_FALSE(view.noMatch());
    EXPECT_FALSE(view.edit());
    EXPECT_FALSE(view.remove());
    EXPECT_FALSE(view.addNew());
}

TEST(DatabaseView, SelectWithBoundValuesIsASnapshotOfTheRowsTheyPick)
{
    TempDatabase db;
    DatabaseView writer, picked;
    openOn(writer, db.path(), QStringLiteral("newrss"));
    // Pasted into the statement, this text would make the condition true for all rows. As a bound
    // value it can match only the row with the same title.
    const QString quoted = QStringLiteral("x' OR '1'='1");
    for (const QString &title : {quoted, QStringLiteral("plain"), QStringLiteral("other")})
        ASSERT_TRUE(addItem(writer, title));
    picked.setDatabaseName(db.path());
    picked.setRecordSource(QStringLiteral("select bt from newrss where bt = ? or bt = ? order by rowid"));

    // PLAIN picks up the row plain, so the = in the statement compares without case just as
    // findFirst does. The result follows rowid, not the order of the values.
    ASSERT_TRUE(picked.refreshWith({quoted, QStringLiteral("PLAIN")}));
    QStringList titles;
    for (; !picked.isEof(); picked.moveNext())
        titles << picked.value(QStringLiteral("bt")).toString();
    EXPECT_EQ(titles, (QStringList{quoted, QStringLiteral("plain")}));

    // A later row is seen only by the next refresh.
    ASSERT_TRUE(picked.refreshWith({QStringLiteral("new"), QString()}));
    ASSERT_TRUE(addItem(writer, QStringLiteral("new")));
    EXPECT_TRUE(picked.isEof());
    ASSERT_TRUE(picked.refreshWith({QStringLiteral("new"), QString()}));
    EXPECT_EQ(picked.value(QStringLiteral("bt")).toString(), QStringLiteral("new"));

    // One value for two placeholders is refused, and the row that the previous refresh picked is
    // dropped, so a caller cannot mistake old rows for the new result.
    EXPECT_FALSE(picked.refreshWith({QStringLiteral("too few")}));
    EXPECT_TRUE(picked.isEof());
    DatabaseView table;
    table.setDatabaseName(db.path());
    table.setRecordSource(QStringLiteral("newrss"));
    // A table name has no placeholders, so refreshWith refuses values for it and leaves the view
    // empty.
    EXPECT_FALSE(table.refreshWith({QStringLiteral("x")}));
    EXPECT_TRUE(table.isEof());
}

TEST(DatabaseView, MovesAndDeletes)
{
    TempDatabase db;
    DatabaseView sources;
    openOn(sources, db.path(), QStringLiteral("rssid"));
    const int before = db.scalar(QStringLiteral("select count(*) from rssid")).toInt();
    ASSERT_TRUE(sources.moveLast());
    const QString lastId = sources.value(QStringLiteral("id")).toString();
    EXPECT_EQ(lastId, db.scalar(QStringLiteral("select max(id) from rssid")).toString());
    // Stepping off the last row succeeds and lands at the end. Only a step made from the end
    // returns false.
    EXPECT_TRUE(sources.moveNext());
    EXPECT_TRUE(sources.isEof());

    ASSERT_TRUE(sources.moveFirst());
    ASSERT_TRUE(sources.remove());
    // A delete leaves the view without a current row instead of moving on to the next one. The
    // second remove therefore fails, and the count drops by exactly one.
    EXPECT_TRUE(sources.isEof());
    EXPECT_FALSE(sources.remove());
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from rssid")).toInt(), before - 1);
    EXPECT_FALSE(sources.value(QStringLiteral("no_such_column")).isValid());
}

TEST(DatabaseView, TransactionCommitsOrRollsBack)
{
    TempDatabase db;
    DatabaseView items;
    openOn(items, db.path(), QStringLiteral("newrss"));
    {
        // This scope ends without commit, so the destructor rolls the insert back. Within the
        // transaction the view can still find its own unsaved row.
        DatabaseView::Transaction transaction(items);
        ASSERT_TRUE(addItem(items, QStringLiteral("dropped")));
        ASSERT_TRUE(items.findFirst(QStringLiteral("bt"), QStringLiteral("dropped")));
        EXPECT_FALSE(items.noMatch());
    }
    {
        DatabaseView::Transaction transaction(items);
        ASSERT_TRUE(addItem(items, QStringLiteral("kept")));
        ASSERT_TRUE(transaction.commit());
    }
    // Only the committed row is left, which also shows that the rollback did not stop the view
    // from starting another transaction.
    EXPECT_EQ(db.scalar(QStringLiteral("select group_concat(bt) from newrss")).toString(), QStringLiteral("kept"));
}

// Statements are kept for reuse: a later save with fewer columns, or the same
// columns in another order, writes only its own values.
TEST(DatabaseView, EachSaveWritesItsOwnColumnsWhateverCameBefore)
{
    TempDatabase db;
    DatabaseView items;
    openOn(items, db.path(), QStringLiteral("newrss"));
    // The two lists run in parallel: columns[i] receives values[i]. The sequence goes from four
    // columns to one, then to two in a different order, and ends with a save that sets nothing and
    // must still add a row.
    const struct {
        QStringList columns;
        QStringList values;
    } adds[] = {
        {{QStringLiteral("bt"), QStringLiteral("lj"), QStringLiteral("zz"), QStringLiteral("rq")},
         {QStringLiteral("全"), QStringLiteral("http://a.example/"), QStringLiteral("作者"), QStringLiteral("2026-12-22")}},
        {{QStringLiteral("bt")}, {QStringLiteral("少")}},
        {{QStringLiteral("zz"), QStringLiteral("bt")}, {QStringLiteral("乙"), QStringLiteral("换序")}},
        {{}, {}},
    };
    for (const auto &add : adds) {
        ASSERT_TRUE(items.addNew());
        for (qsizetype i = 0; i < add.columns.size(); ++i)
            ASSERT_TRUE(items.setValue(add.columns[i], add.values[i]));
        ASSERT_TRUE(items.update());
    }
    // A dash stands for null. If values bound for the first save leaked into the second, its line
    // would show the first row's link instead of a dash.
    EXPECT_EQ(db.joined(QStringLiteral("select ifnull(bt,'-') || '|' || ifnull(lj,'-') || '|' || ifnull(zz,'-') || '|' || "
                                       "ifnull(rq,'-') from newrss order by rowid")),
              QStringLiteral("全|http://a.example/|作者|2026-12-22\n少|-|-|-\n换序|-|乙|-\n-|-|-|-"));

    // Edits likewise: the second one leaves the title the first one wrote.
    ASSERT_TRUE(items.findFirst(QStringLiteral("bt"), QStringLiteral("少")));
    ASSERT_TRUE(items.edit());
    items.setValue(QStringLiteral("bt"), QStringLiteral("改"));
    items.setValue(QStringLiteral("zz"), QStringLiteral("丙"));
    ASSERT_TRUE(items.update());
    // No new search is needed, because the view stays on the row after update even though the
    // title it was found by has changed.
    ASSERT_TRUE(items.edit());
    items.setValue(QStringLiteral("kk"), 1);
    ASSERT_TRUE(items.update());
    EXPECT_EQ(db.joined(QStringLiteral("select bt || '|' || zz || '|' || kk from newrss where rowid = 2")),
              QStringLiteral("改|丙|1"));
}
