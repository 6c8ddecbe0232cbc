#pragma once

#include <QWidget>

#include <QPointer>

class QLabel;
class QMenu;
class QSlider;
class SliderValue;

// The text-size button of the reading screens: the label "Aa" in a small rounded box; a tap opens
// a menu 60 below it with one slider for the Arabic and one for the Uzbek text size. The sliders
// follow SliderValue, so everything that listens to it changes while the thumb moves.
class SliderPopupMenuButton : public QWidget {
    Q_OBJECT
public:
    explicit SliderPopupMenuButton(QWidget *parent = nullptr);
    ~SliderPopupMenuButton() override;

    QSize sizeHint() const override;

    // Opens the menu (what a tap does).
    void openMenu();
    // The open menu, or nullptr.
    QMenu *menu() const;
    QSlider *arabicSlider() const;
    QSlider *uzbekSlider() const;

    // Slider positions 0..kDivisions and the sizes 3.0 .. 5.0 they stand for.
    static double sizeForStep(int step);
    static int stepForSize(double size);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void syncSliders();
    void retranslate();

    SliderValue *_slider = nullptr;
    QPointer<QMenu> _menu;
    QPointer<QSlider> _arabicSlider;
    QPointer<QSlider> _uzbekSlider;
    QPointer<QLabel> _arabicCaption;
    QPointer<QLabel> _uzbekCaption;
};
