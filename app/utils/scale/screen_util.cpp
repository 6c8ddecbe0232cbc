#include "utils/scale/screen_util.h"

ScreenUtil &ScreenUtil::instance() {
    static ScreenUtil util;
    return util;
}

ScreenUtil::ScreenUtil() : _size(kDesignWidth, kDesignHeight) {}

void ScreenUtil::setSize(QSizeF size) {
    if (size == _size || size.isEmpty())
        return;
    _size = size;
    Q_EMIT sizeChanged();
}
