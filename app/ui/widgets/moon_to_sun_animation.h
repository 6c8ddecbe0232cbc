#pragma once

#include <QWidget>

class QVariantAnimation;
class SvgIcon;

// The app bar's theme switch: the sun ("Kun") under the light theme, the moon ("Tun") under the
// dark one. A tap turns the icon a full turn and switches the theme.
class MoonToSunAnimation : public QWidget {
    Q_OBJECT
public:
    explicit MoonToSunAnimation(QWidget *parent = nullptr);

    // The animation's progress: 0 at light, 1 at dark.
    double progress() const { return _progress; }
    QString iconAsset() const;
    // The shown name once the cross-fade has finished.
    QString label() const { return _label; }

    void toggle();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void relayout();
    void applyTheme();

    SvgIcon *_icon;
    QVariantAnimation *_turn;
    QVariantAnimation *_fade;
    double _progress = 0;
    QString _label;
    QString _previousLabel;
    double _fadeValue = 1;
};
