/*
 * Defines the category with warnings and lower levels disabled by default.
 */
#include "feeds/FeedsLog.h"

Q_LOGGING_CATEGORY(hytFeeds, "hyt.feeds", QtCriticalMsg)
