#pragma once

#include "feeds/FeedIngestion.h"
#include "feeds/FeedReader.h"
#include "feeds/NewItems.h"
#include "feeds/TrayIconSwitch.h"
#include "feeds/UpdateCycle.h"
#include "platform/NetworkFetcher.h"
#include "store/DatabaseView.h"

#include <QObject>

namespace hyt {

// Runs the update cycle over the database beside the executable and prints
// what each pass stored, until the windows take over this role.
class HeadlessReader : public QObject, private TrayIconSwitch {
    Q_OBJECT
public:
    explicit HeadlessReader(const QString &databasePath, QObject *parent = nullptr);

    void start();

private:
    void TraySetIcon(int pictureIndex) override;
    void showNewItems(bool found);

    NetworkFetcher m_fetcher;
    FeedReader m_reader;
    DatabaseView m_data1;
    DatabaseView m_data2;
    DatabaseView m_data3;
    NewItems m_newItems;
    FeedIngestion m_ingestion;
    UpdateCycle m_cycle;
};

} // namespace hyt
