#pragma once

#include <QWidget>

#include <QCoro/QCoroTask>

class LanguageSwitch;
class MoonToSunAnimation;
class QHBoxLayout;

// The bar above the current page: the global search button, the theme switch, the script
// switch and the account button, aligned to the right.
class CustomAppBar : public QWidget {
    Q_OBJECT
public:
    explicit CustomAppBar(QWidget *parent = nullptr);

    // The token as last read from the settings ("" when absent).
    QString token() const { return _token; }
    MoonToSunAnimation *themeSwitch() const { return _themeSwitch; }
    // The global search button (a GlobalSearchButton), or an empty place without a register.
    QWidget *searchButton() const { return _searchPlace; }
    LanguageSwitch *languageSwitch() const { return _languageSwitch; }
    // LoginButton or LoggedInButton, after the token was read.
    QWidget *accountButton() const;

    // The sign-out clean-up; each step waits for the one before it.
    QCoro::Task<> removeLoginData();

Q_SIGNALS:
    // The token was read again and the bar redrawn.
    void tokenChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<> readToken();
    void relayout();
    void showAccountButton();

    QHBoxLayout *_row;
    QWidget *_searchPlace;
    MoonToSunAnimation *_themeSwitch;
    LanguageSwitch *_languageSwitch;
    QWidget *_accountPlace;
    QString _token;
};
