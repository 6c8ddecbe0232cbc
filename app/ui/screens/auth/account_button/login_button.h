#pragma once

#include <QAbstractButton>

// The account button while no reader is signed in: "login" in white on an orange rounded box.
// Pressed: the sign-in dialog, with a barrier that a click outside dismisses.
class LoginButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit LoginButton(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
