/*
 * Checks the plan that brings the sources here and the feeds on the server into line.
 * SourcePlan::of() takes both lists, then the sources both sides once had, those the sync itself
 * added, and the keys of refused ones. It answers with lists of what to add, remove, subscribe,
 * unsubscribe and forget, and the tests compare these lists without carrying them out.
 */
#include "feeds/KeywordFeed.h"
#include "sync/SourcePlan.h"

#include <gtest/gtest.h>

namespace hyt {
namespace {

SourceTable::Source here(const QString &address, bool ticked = true)
{
    return {QStringLiteral("1"), QStringLiteral("源"), address, ticked ? -1 : 0};
}

QStringList pairedAddresses(const SourcePlan &plan)
{
    QStringList addresses;
    for (const SourcePlan::Pairing &pairing : plan.both)
        addresses << pairing.address;
    return addresses;
}

TEST(SourcePlanTest, SourcesMeetByTheReadersAddressRuleAndKeywordsByTheirRequestAddress)
{
    // A keyword source is kept here under another address than the one it is requested by; the
    // server's feed 7 has the request address and must still pair with it.
    const QString keyword = KeywordFeed::address(QStringLiteral("http://news.example/ns"), QStringLiteral("春节 & 雪"), true);
    // Scheme and host differ from feed 8 in letter case alone, and that is no difference.
    const QString typedCase = QStringLiteral("HTTP://Feeds.Example/Path.xml");
    const QList<ServerFeed> feeds{
        {7, QStringLiteral("关键词"), KeywordFeed::requestAddress(keyword)},
        {8, QStringLiteral("大小写"), QStringLiteral("http://feeds.example/Path.xml")},
        {9, QStringLiteral("路径不同"), QStringLiteral("http://feeds.example/path.xml")},
    };
    const SourcePlan plan = SourcePlan::of(feeds, {here(keyword), here(typedCase), here(QStringLiteral("/home/user/本地.xml"))}, {}, {}, {});

    // The pairs carry the address as it is written here, not the server's spelling.
    EXPECT_EQ(pairedAddresses(plan), (QStringList{keyword, typedCase}));
    ASSERT_EQ(plan.addHere.size(), 1);   // the path's letter case counts
    EXPECT_EQ(plan.addHere.first().id, 9);
    EXPECT_TRUE(plan.subscribe.isEmpty());   // a local file stays local
    EXPECT_NE(SourcePlan::serverAddress(keyword), keyword);
}

TEST(SourcePlanTest, WhatOneSideLostSinceBothHadItDecidesEachWay)
{
    const QString mine = QStringLiteral("http://feeds.example/mine.xml");
    const QString added = QStringLiteral("http://feeds.example/added.xml");
    const QString changed = QStringLiteral("http://feeds.example/changed.xml");
    const QString deletedHere = QStringLiteral("http://feeds.example/deleted.xml");
    const QString fresh = QStringLiteral("http://feeds.example/fresh.xml");
    const QString refused = QStringLiteral("http://feeds.example/refused.xml");
    // A source in this list that is now missing on one side was deleted there; one not in the list
    // is new.
    const QList<SyncState::KnownSource> known{{mine, 1}, {added, 2}, {changed, 3}, {deletedHere, 4}};
    // The flag says whether the source was changed here after the sync added it, and it decides
    // between added and changed below.
    const QList<SyncState::AddedSource> byTheSync{{added, 2, false}, {changed, 3, true}};
    // The server lost mine, added and changed; deletedHere went from here.
    const QList<ServerFeed> feeds{{4, QStringLiteral("删"), deletedHere}};

    const SourcePlan plan = SourcePlan::of(feeds, {here(mine), here(added), here(changed), here(fresh), here(refused)},
                                           known, byTheSync, {SourcePlan::key(refused)});

    // Of the three the server lost, just the one the sync added and nobody changed is removed
    // here. The others stay, and none is subscribed again.
    EXPECT_EQ(plan.removeHere, QList<QString>{added});
    ASSERT_EQ(plan.unsubscribe.size(), 1);
    EXPECT_EQ(plan.unsubscribe.first().feedId, 4);
    EXPECT_EQ(plan.unsubscribe.first().address, deletedHere);
    // Both fresh and refused exist here alone and were never known, but the key of refused keeps
    // it out.
    EXPECT_EQ(plan.subscribe, QList<QString>{fresh});
    EXPECT_TRUE(plan.addHere.isEmpty());
    // The order of forgetKnown is not part of the check, so both lists are sorted before they are
    // compared.
    QStringList forgotten(plan.forgetKnown.begin(), plan.forgetKnown.end());
    forgotten.sort();
    QStringList expected{mine, added, changed};   // deletedHere once the server said yes
    expected.sort();
    EXPECT_EQ(forgotten, expected);
}

} // namespace
} // namespace hyt
