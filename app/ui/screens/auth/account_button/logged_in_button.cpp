/*
 * Shows the signed-in reader's names on an orange button with a popup menu, and carries out
 * signing out. The names are read asynchronously after construction and put into the labels
 * together. A left press on the button or a click on its arrow opens the menu; hiding the menu,
 * however it happens, turns the arrow back. Choosing the sign-out entry leads through a
 * confirmation to a coroutine that cancels a running download, deletes the volumes, runs the
 * supplied action and returns to the home route. Coroutines and delayed callbacks hold the button
 * through a QPointer, since it may be destroyed while they wait.
 */
#include "ui/screens/auth/account_button/logged_in_button.h"

#include "ui/widgets/accessibility.h"

#include "blocs/download/download_bloc.h"
#include "core/bloc_registry.h"
#include "core/logging.h"
#include "data/repositories/main_repository.h"
#include "data/repositories/singleton.h"
#include "ui/screens/auth/account_menu_entry.h"
#include "ui/screens/auth/delete_profile/delete_profile_widget.h"
#include "ui/screens/auth/edit_login/edit_profile_page.h"
#include "ui/widgets/app_fonts.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/dialog_route.h"
#include "ui/widgets/svg_icon.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/navigation/my_navigator.h"
#include "utils/navigation/navigator.h"
#include "utils/scale/screen_util.h"
#include "utils/settings/shared_pref.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
const QColor kButtonOrange{0xFF, 0x87, 0x01};
// What signing out takes away, said before the reader answers.
const QString kSignOutDetail =
    QStringLiteral("Yuklangan kitoblar, xatcho‘plar\nva hadislarga yozilgan izohlar o‘chiriladi.");
const QColor kLineColour{0xFA, 0xA7, 0x4A};
} // namespace

// The white downward arrow at the right end of the button.
class ArrowButton : public QAbstractButton {
public:
    explicit ArrowButton(QWidget *parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFixedSize(32, 32);
        a11y::setName(this, QStringLiteral("Hisob menyusi"));
    }
    // Rotation in full turns: 0 points down, 0.5 is 180 degrees and points up. Assigning it does
    // not repaint, so the writer must call update() as well.
    double turns = 0;

protected:
    // The origin is moved to the centre before rotating, so the arrow spins in place; its points
    // are given relative to that centre.
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(turns * 360.0);
        QPen pen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.drawPolyline(QPolygonF({QPointF(-6, -3), QPointF(0, 3), QPointF(6, -3)}));
    }
};

// A popup window of its own, although the button is its parent. The edit and delete entries ask
// for the menu to close through their signals; the sign-out entry is connected by LoggedInButton,
// which hides the menu itself.
AccountMenu::AccountMenu(QWidget *parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_TranslucentBackground, false);
    a11y::setRole(this, QAccessible::PopupMenu);
    a11y::setName(this, QStringLiteral("Hisob menyusi"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(0);
    _edit = new EditProfileWidget(this);
    _delete = new DeleteProfileWidget(this);
    _signOut = new AccountMenuEntry(QStringLiteral("assets/svg/logout.svg"),
                                    QStringLiteral("exit_system"), this);
    for (QWidget *entry : std::initializer_list<QWidget *>{_edit, _delete, _signOut})
        column->addWidget(entry);
    connect(_edit, &EditProfileWidget::menuShouldClose, this, &QWidget::hide);
    connect(_delete, &DeleteProfileWidget::menuShouldClose, this, &QWidget::hide);
}

// Reports closing from here rather than from the entries, so a click outside the popup also
// reaches the button and turns its arrow back.
void AccountMenu::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    Q_EMIT closed();
}

void AccountMenu::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), myTheme().theme().scaffoldBackground);
    painter.setPen(QColor(0, 0, 0, 30));
    // A one-pixel outline extends one pixel past the rectangle's width and height, so both are
    // reduced to keep the right and bottom edges visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

LoggedInButton::LoggedInButton(SignOutAction signOut, QWidget *parent)
    : QWidget(parent), _signOutAction(std::move(signOut)), _turn(new QVariantAnimation(this)),
      _menu(new AccountMenu(this)) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(du::wi(14), du::hi(6), du::wi(8), du::hi(6));
    row->setSpacing(du::wi(10));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    _name = new QLabel(this);
    _name->setFont(fonts::interfaceFont(du::sp(14), fonts::medium));
    _login = new QLabel(this);
    _login->setFont(fonts::interfaceFont(du::sp(12), fonts::regular));
    for (QLabel *label : {_name, _login}) {
        // Names are shown exactly as stored; characters such as < are not taken for markup.
        label->setTextFormat(Qt::PlainText);
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(colours);
        texts->addWidget(label);
    }
    row->addLayout(texts);
    _line = new QWidget(this);
    _line->setFixedWidth(1);
    // A plain QWidget does not paint its palette's Window colour unless this is set, and the line
    // would be invisible.
    _line->setAutoFillBackground(true);
    QPalette lineColours = _line->palette();
    lineColours.setColor(QPalette::Window, kLineColour);
    _line->setPalette(lineColours);
    row->addWidget(_line);
    _arrow = new ArrowButton(this);
    row->addWidget(_arrow);

    _turn->setDuration(kArrowMs);
    _turn->setStartValue(0.0);
    _turn->setEndValue(0.5);
    connect(_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _arrow->turns = value.toDouble();
        _arrow->update();
    });
    connect(_arrow, &QAbstractButton::clicked, this, &LoggedInButton::openMenu);
    connect(_menu, &AccountMenu::closed, this, [this] { turnArrow(false); });
    connect(_menu->signOutEntry(), &QAbstractButton::clicked, this, &LoggedInButton::askSignOut);
    // Comes last because the coroutine starts running at once and writes to the labels made above.
    // It carries on after the returned task is dropped.
    readNames();
}

// Collects the values in locals and touches the button only after the check below. If a read
// throws, the values read before it are kept and the rest stay empty: a failure at first_name
// still shows the username.
QCoro::Task<> LoggedInButton::readNames() {
    QPointer<LoggedInButton> self(this);
    QString username, firstName, lastName;
    try {
        username = co_await SharedPref::readText(QStringLiteral("username"));
        firstName = co_await SharedPref::readText(QStringLiteral("first_name"));
        lastName = co_await SharedPref::readText(QStringLiteral("last_name"));
    } catch (const std::exception &error) {
        qCWarning(dusarLog).noquote() << "the reader's names could not be read:" << error.what();
    }
    if (!self)
        co_return;
    _username = username;
    _firstName = firstName;
    _lastName = lastName;
    _name->setText(nameLine());
    _login->setText(loginLine());
    // The new texts change the size the button asks for, so the surrounding layout is told to
    // measure it again.
    updateGeometry();
    Q_EMIT namesRead();
}

QString LoggedInButton::nameLine() const {
    return _firstName + QLatin1Char(' ') + _lastName;
}

QString LoggedInButton::loginLine() const {
    return _username;
}

double LoggedInButton::arrowTurns() const {
    return _arrow->turns;
}

bool LoggedInButton::isMenuOpen() const {
    return _menu->isVisible();
}

void LoggedInButton::turnArrow(bool open) {
    _turn->stop();
    _turn->setStartValue(_arrow->turns);
    _turn->setEndValue(open ? 0.5 : 0.0);
    _turn->start();
}

void LoggedInButton::openMenu() {
    // The size must be settled first, because the position depends on the menu's width. Right
    // edges are aligned: a 300-pixel button with a 220-pixel menu places it at x = 80, and a wider
    // menu reaches out to the left.
    _menu->adjustSize();
    const QPoint below = mapToGlobal(QPoint(width() - _menu->width(), du::hi(kMenuOffset)));
    _menu->move(below);
    _menu->show();
    turnArrow(true);
}

// Opens on the press, while the arrow opens on its click. A press on the arrow is taken by that
// child and does not arrive here, so the menu is not opened twice.
void LoggedInButton::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        openMenu();
    QWidget::mousePressEvent(event);
}

void LoggedInButton::askSignOut() {
    // The popup is hidden before the dialog appears, since an open popup holds the mouse and
    // keyboard input. Hiding it also turns the arrow back.
    _menu->hide();
    QPointer<LoggedInButton> self(this);
    auto *question = new ConfirmDialog(QStringLiteral("Tizimdan chiqish"), [self] {
        if (self)
            self->signOut();
    });
    question->setDetail(kSignOutDetail);
    showAppDialog(question);
}

// The steps run in a fixed order, and an exception derived from std::exception in a deletion or in
// the action is logged without stopping the later ones. After the first suspension members are not
// read; the rest works on the local copies and self.
QCoro::Task<> LoggedInButton::signOut() {
    QPointer<LoggedInButton> self(this);
    // The app bar replaces this button while the action runs: keep what the rest needs.
    const SignOutAction action = _signOutAction;
    // Held weakly: if the navigator is gone by the time the work ends, the navigation is skipped.
    const QPointer<Navigator> navigator = navigationService().navigationKey;

    // A download still running would put its volume in place after the deletions.
    if (BlocRegistry *registry = BlocRegistry::current()) {
        DownloadBloc *downloads = registry->get<DownloadBloc>();
        if (downloads && downloads->busy())
            downloads->add(CancelDownload{});
    }
    // Each volume on its own: one that is missing or cannot be removed does not keep the others.
    for (const std::int64_t id : kCollections) {
        if (!Singleton::volumeFileExists(id))
            continue;
        try {
            // Lives in the coroutine's frame, so it stays alive until the awaited deletion has
            // ended.
            MainRepository repository(Singleton::instance());
            co_await repository.deleteVolume(id);
        } catch (const std::exception &error) {
            qCDebug(dusarLog).noquote() << QString::fromUtf8(error.what());
        }
    }
    // An empty action is allowed: the volumes are still deleted and the home route still opened.
    if (action) {
        try {
            co_await action();
        } catch (const std::exception &error) {
            qCWarning(dusarLog).noquote() << "sign-out:" << error.what();
        }
    }
    if (navigator)
        navigator->pushNamedAndRemoveAll(QStringLiteral("/home"));
    // Checked again because the waits or the navigation may have destroyed the button; the signal
    // is then not sent.
    if (self)
        Q_EMIT self->signedOut();
}

void LoggedInButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kButtonOrange);
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}
