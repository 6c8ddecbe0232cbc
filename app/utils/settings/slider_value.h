#pragma once

#include <QObject>

#include <QCoro/QCoroTask>

// The two reading text sizes (Arabic and Uzbek), kept in the settings store and announced to every
// open reading screen. One per application, held by the registry of long-lived machines.
class SliderValue : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kArabicKey = "value";
    static constexpr const char *kUzbekKey = "uzValue";
    // What a missing setting reads as.
    static constexpr double kDefaultSize = 3.0;
    // The range and step of the size sliders.
    static constexpr double kMinSize = 3.0;
    static constexpr double kMaxSize = 5.0;
    static constexpr int kDivisions = 10;

    // Arabic 5.0 and Uzbek 3.0 until init() has read the settings.
    explicit SliderValue(QObject *parent = nullptr);

    // The Arabic text size.
    double value() const { return _value; }
    // The Uzbek text size.
    double uzValue() const { return _uzValue; }

    // A size as the screens may use it: inside kMinSize..kMaxSize; not a number gives the default.
    static double clampSize(double size);

    // Reads "uzValue" and then "value", each 3.0 when absent and brought into 3..5, and notifies.
    QCoro::Task<> init();
    // Sets the Arabic size (brought into 3..5), starts saving it under "value" without waiting, and
    // notifies.
    void increment(double x);
    // Sets the Uzbek size (brought into 3..5), starts saving it under "uzValue" without waiting,
    // and notifies.
    void uzIncrement(double x);

    // Body text of size s: 7 x s pixels, rounded.
    static int bodyPixels(double size);
    // Digits inside Arabic text of size s: 5 x s pixels, rounded.
    static int digitPixels(double size);

Q_SIGNALS:
    void changed();

private:
    double _value = 5.0;
    double _uzValue = 3.0;
};
