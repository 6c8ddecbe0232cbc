/*
 * Defines the "dusar" logging category, enabled from debug level up by default.
 */
#include "core/logging.h"

Q_LOGGING_CATEGORY(dusarLog, "dusar", QtDebugMsg)
