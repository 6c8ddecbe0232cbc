#pragma once

#include "data/models/collections.h"

#include <QAbstractButton>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <array>
#include <cstdint>
#include <functional>

class AccountMenuEntry;
class DeleteProfileWidget;
class EditProfileWidget;
class QLabel;
class QVariantAnimation;
class SvgIcon;

// The account menu: change of login, deletion of the account, sign-out; each entry 48 high, on
// the screen's background colour.
class AccountMenu : public QWidget {
    Q_OBJECT
public:
    explicit AccountMenu(QWidget *parent = nullptr);

    EditProfileWidget *editEntry() const { return _edit; }
    DeleteProfileWidget *deleteEntry() const { return _delete; }
    AccountMenuEntry *signOutEntry() const { return _signOut; }

Q_SIGNALS:
    void closed();

protected:
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    EditProfileWidget *_edit;
    DeleteProfileWidget *_delete;
    AccountMenuEntry *_signOut;
};

// The account button of a signed-in reader: first name, a blank and last name above the login,
// a thin line and a menu arrow on an orange rounded box. The menu opens 50 below; the arrow
// turns half a turn while it is open.
class LoggedInButton : public QWidget {
    Q_OBJECT
public:
    using SignOutAction = std::function<QCoro::Task<>()>;
    static constexpr int kArrowMs = 300;
    static constexpr int kMenuOffset = 50;
    // The volumes of the three collections, removed at sign-out.
    static constexpr std::array<std::int64_t, kCollectionCount> kCollections = collectionIds();

    explicit LoggedInButton(SignOutAction signOut, QWidget *parent = nullptr);

    QString nameLine() const;
    QString loginLine() const;
    QLabel *nameLabel() const { return _name; }
    QLabel *loginLabel() const { return _login; }
    // The arrow's turn: 0 pointing down, 0.5 up.
    double arrowTurns() const;
    AccountMenu *menu() const { return _menu; }
    bool isMenuOpen() const;

    void openMenu();
    // What the sign-out entry's "Ha" runs: cancels a running download, removes the volume files of
    // the three collections, awaits the sign-out action and shows a fresh home screen.
    QCoro::Task<> signOut();

Q_SIGNALS:
    // The names were read from the settings.
    void namesRead();
    void signedOut();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QCoro::Task<> readNames();
    void turnArrow(bool open);
    void askSignOut();

    SignOutAction _signOutAction;
    QString _firstName;
    QString _lastName;
    QString _username;
    QLabel *_name;
    QLabel *_login;
    QWidget *_line;
    class ArrowButton *_arrow;
    QVariantAnimation *_turn;
    AccountMenu *_menu;
};
