#pragma once

#include <QLoggingCategory>

// Store failures (opening the file, failing statements, copying the delivered
// files). Off by default: QT_LOGGING_RULES="hyt.store.debug=true" shows them.
Q_DECLARE_LOGGING_CATEGORY(hytStore)
