#pragma once

#include <QObject>
#include <QSizeF>

// Design units: every length and font size is written against a 1440 x 900 canvas and turned
// into pixels with the window's logical size.
class ScreenUtil : public QObject {
    Q_OBJECT
public:
    static ScreenUtil &instance();
    static constexpr double kDesignWidth = 1440.0;
    static constexpr double kDesignHeight = 900.0;

    QSizeF size() const { return _size; }
    // The window's logical size; until the first call the design size stands in for it.
    void setSize(QSizeF size);
    // Whether a window has given its size yet.
    bool hasWindowSize() const { return _hasWindowSize; }

    double scaleWidth() const { return _size.width() / kDesignWidth; }
    double scaleHeight() const { return _size.height() / kDesignHeight; }

Q_SIGNALS:
    // Widgets re-apply their sizes on this.
    void sizeChanged();

private:
    ScreenUtil();
    QSizeF _size;
    bool _hasWindowSize = false;
};

// n w, n h, n sp and n r of the design canvas, in logical pixels.
namespace du {
inline double w(double n) {
    return n * ScreenUtil::instance().scaleWidth();
}
inline double h(double n) {
    return n * ScreenUtil::instance().scaleHeight();
}
inline double sp(double n) {
    return n * ScreenUtil::instance().scaleWidth();
}
inline double r(double n) {
    const auto &s = ScreenUtil::instance();
    return n * std::min(s.scaleWidth(), s.scaleHeight());
}
// Rounded to whole pixels, for widget geometry.
inline int wi(double n) {
    return qRound(w(n));
}
inline int hi(double n) {
    return qRound(h(n));
}
inline int ri(double n) {
    return qRound(r(n));
}
} // namespace du
