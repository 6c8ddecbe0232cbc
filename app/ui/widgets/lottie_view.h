#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace rlottie {
class Animation;
}

// Plays a Lottie JSON animation from the assets in a loop, centred and scaled to fit, with
// rlottie. An asset that cannot be read or parsed draws nothing.
class LottieView : public QWidget {
    Q_OBJECT
public:
    explicit LottieView(const QString &asset, QWidget *parent = nullptr);
    ~LottieView() override;

    bool isLoaded() const { return bool(_animation); }
    int frameCount() const;
    int currentFrame() const { return _frame; }
    // Shows frame (wrapped into the loop).
    void showFrame(int frame);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    std::unique_ptr<rlottie::Animation> _animation;
    QTimer _timer;
    int _frame = 0;
    QImage _image;
    int _renderedFrame = -1;
};
