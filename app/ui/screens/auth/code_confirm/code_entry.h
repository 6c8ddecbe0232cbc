#pragma once

#include <QList>
#include <QWidget>

class QVariantAnimation;

// The code-entry control: five boxes of 50 × 50 with rounded corners (radius 12) and a border 2
// wide, accent-coloured for boxes holding a digit and for the box being typed into, faint grey
// for the others. Digits only; each digit fades in over 300 ms. A paste asks first (see
// requestPaste). shake() makes the boxes shake.
class CodeEntry : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double shakeOffset READ shakeOffset WRITE setShakeOffset)
public:
    static constexpr int kLength = 5;
    static constexpr int kFadeMs = 300;
    static constexpr int kShakeMs = 400;

    explicit CodeEntry(QWidget *parent = nullptr);

    QString code() const { return _code; }
    // Keeps the digits of text, at most five.
    void setCode(const QString &text);

    // Asks whether to paste text (title "Кодни жойлаштириш"); "Киритиш" puts its digits in.
    void requestPaste(const QString &text);

    void shake();
    bool isShaking() const;
    double shakeOffset() const { return _shakeOffset; }
    void setShakeOffset(double offset);

    // Opacity of box i's digit now (0 to 1).
    double digitOpacity(int box) const;
    QRect boxRect(int box) const;
    // The border colour of box i now.
    QColor boxBorder(int box) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    // Every change of the code.
    void changed(const QString &code);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void startFade(int box);

    QString _code;
    QList<double> _opacity;
    QList<QVariantAnimation *> _fades;
    QVariantAnimation *_shake;
    double _shakeOffset = 0;
};
