#pragma once

#include <QLoggingCategory>

// The program's diagnostic lines ("Database error: ...", "File deleted successfully." and the
// like) all go through this one category.
Q_DECLARE_LOGGING_CATEGORY(dusarLog)
