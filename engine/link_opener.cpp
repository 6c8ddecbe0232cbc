/*
 * Hands the URL to QDesktopServices and returns whether that succeeded.
 */
#include "engine/link_opener.h"

#include <QDesktopServices>

namespace dusar::engine {

bool LinkOpener::open(const QUrl &url) {
    return QDesktopServices::openUrl(url);
}

} // namespace dusar::engine
