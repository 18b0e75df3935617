/*
 * Defines the store's logging category, which lets only critical messages through by default.
 */
#include "store/StoreLog.h"

Q_LOGGING_CATEGORY(hytStore, "hyt.store", QtCriticalMsg)
