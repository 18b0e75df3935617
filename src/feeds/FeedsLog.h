#pragma once

#include <QLoggingCategory>

// Feed failures: fetches that fail, documents that decode with substitutions
// or do not parse. Off by default: QT_LOGGING_RULES="hyt.feeds=true" (or
// "hyt.*=true") shows them.
Q_DECLARE_LOGGING_CATEGORY(hytFeeds)
