#pragma once

#include "ui/screens/auth/account_widgets.h"

#include <QString>

#include <optional>

class AppButton;
class CodeEntry;
class QTimer;

// The frame of the three code dialogs: the title "enter_code", an optional line naming where the
// code went, the five code boxes, the countdown from 02:00 and the button, which reads "confirm"
// while time remains and "retry" (only closing the dialog) once the countdown reached 00:00.
class CodeDialog : public AccountDialog {
    Q_OBJECT
public:
    static constexpr int kCountdownSeconds = 120;
    static constexpr int kTickMs = 1000;

    QString code() const;
    CodeEntry *codeEntry() const { return _entry; }
    AppButton *button() const { return _button; }
    QLabel *countdownLabel() const { return _countdown; }
    QLabel *sentLine() const { return _sentLine; }
    QTimer *timer() const { return _timer; }
    int secondsElapsed() const { return _elapsed; }
    // "02:00" down to "00:00".
    QString remainingText() const;
    static QString formatRemaining(int seconds);
    bool timeIsUp() const { return _elapsed >= kCountdownSeconds; }

    // One firing of the countdown's timer (what the timer runs each second).
    void tick();

protected:
    // largeTitle: the large headline style, else the small one. sentTo: the login before
    // "code_sent"; none for no line.
    CodeDialog(bool largeTitle, std::optional<QString> sentTo, QWidget *parent = nullptr);

    // The confirm button was pressed while time remains.
    virtual void confirm(const QString &code) = 0;
    void setLoading(bool loading);
    // A refused code: the boxes shake and text shows in a snack bar.
    void refuse(const QString &text);
    void retranslate() override;

private:
    void pressed();

    QLabel *_title;
    QLabel *_sentLine = nullptr;
    std::optional<QString> _sentTo;
    CodeEntry *_entry;
    QLabel *_countdown;
    AppButton *_button;
    QTimer *_timer;
    int _elapsed = 0;
};
