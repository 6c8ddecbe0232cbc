/*
 * Holds two text sizes in memory, mirrored in SharedPref. init() loads them, while increment() and
 * uzIncrement() change one each. A loaded or requested size passes clampSize() before it reaches a
 * field, so 7.2 becomes 5.0 both on screen and in the store.
 */
#include "utils/settings/slider_value.h"

#include "utils/settings/shared_pref.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

SliderValue::SliderValue(QObject *parent) : QObject(parent) {}

double SliderValue::clampSize(double size) {
    // A hand-edited or foreign settings file may hold anything; the screens only know 3..5.
    if (!std::isfinite(size))
        return kDefaultSize;
    return std::clamp(size, kMinSize, kMaxSize);
}

QCoro::Task<> SliderValue::init() {
    // The object may be destroyed while a read is awaited, so self is checked after each co_await
    // before a field is touched.
    QPointer<SliderValue> self(this);
    const std::optional<double> uz =
        co_await SharedPref::readDouble(QString::fromLatin1(kUzbekKey));
    if (!self)
        co_return;
    _uzValue = clampSize(uz.value_or(kDefaultSize));
    const std::optional<double> ar =
        co_await SharedPref::readDouble(QString::fromLatin1(kArabicKey));
    if (!self)
        co_return;
    _value = clampSize(ar.value_or(kDefaultSize));
    Q_EMIT changed();
}

void SliderValue::increment(double x) {
    x = clampSize(x);
    _value = x;
    SharedPref::saveDouble(QString::fromLatin1(kArabicKey), x);
    Q_EMIT changed();
}

void SliderValue::uzIncrement(double x) {
    x = clampSize(x);
    _uzValue = x;
    SharedPref::saveDouble(QString::fromLatin1(kUzbekKey), x);
    Q_EMIT changed();
}

// Halves round away from zero: size 3.5 gives 24.5, so 25 pixels.
int SliderValue::bodyPixels(double size) {
    return int(std::lround(7.0 * size));
}

int SliderValue::digitPixels(double size) {
    return int(std::lround(5.0 * size));
}
