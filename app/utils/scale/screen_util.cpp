/*
 * Holds the one shared window size behind the du helpers and signals only real changes.
 */
#include "utils/scale/screen_util.h"

ScreenUtil &ScreenUtil::instance() {
    static ScreenUtil util;
    return util;
}

ScreenUtil::ScreenUtil() : _size(kDesignWidth, kDesignHeight) {}

void ScreenUtil::setSize(QSizeF size) {
    // A width or height of zero or less is ignored, so the scales stay positive.
    if (size.isEmpty())
        return;
    // Set before the comparison, so a window of exactly 1440 x 900 counts as known although no
    // signal follows.
    _hasWindowSize = true;
    if (size == _size)
        return;
    _size = size;
    Q_EMIT sizeChanged();
}
