#pragma once

#include <QAbstractButton>

namespace dusar::engine {
class WindowService;
}

// Enters or leaves full-screen mode. It knows the mode only from when it was created and from
// its own presses; other changes (the F11 key) go unnoticed until it is made again.
class ToggleScreenButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleScreenButton(QWidget *parent = nullptr);

    bool believesFullScreen() const { return _fullScreen; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void toggle();
    dusar::engine::WindowService *_service;
    bool _fullScreen = false;
};
