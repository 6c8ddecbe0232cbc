/*
 * Sets up the root widget and keeps its look and size passed on to what it holds. The constructor
 * subscribes to theme changes, creates the navigator, pushes the splash route and then starts
 * reading the stored theme, so the splash is requested before that value is applied. Later change
 * signals reach themeListener, which lays a fading picture over the window and calls applyTheme to
 * set the palette and repaint the widgets below. Resizing goes through the shared ScreenUtil first
 * and then to the navigator.
 */
#include "app.h"

#include "app_routes.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/app_keyboard.h"
#include "ui/widgets/focus_ring.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/navigation/my_navigator.h"
#include "utils/navigation/navigator.h"
#include "utils/navigation/routes.h"
#include "utils/scale/screen_util.h"
#include "utils/settings/shared_pref.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QResizeEvent>

MyApp::MyApp(QWidget *parent) : QWidget(parent) {
    // initState
    connect(&myTheme(), &CustomTheme::changed, this, &MyApp::themeListener);

    _navigator = new Navigator(appRoutes(), this);
    navigationService().navigationKey = _navigator;
    // Keyboard and screen-reader use: the app-wide keys, the focus ring, the accessible lists
    // and painted buttons.
    new AppKeyboard(_navigator, this);
    FocusRing::install();
    a11y::install();
    // Called directly, since no change signal has to have arrived by now: the palette is set
    // before the first route is pushed.
    applyTheme();
    _navigator->pushNamed(QString::fromLatin1(Routes::splash));
    // The returned task is not awaited: the constructor goes on at its first suspension, and the
    // stored theme is applied later from the event loop.
    didChangeDependencies();
}

MyApp::~MyApp() {
    // dispose
    disconnect(&myTheme(), &CustomTheme::changed, this, &MyApp::themeListener);
}

QCoro::Task<> MyApp::didChangeDependencies() {
    QPointer<MyApp> self(this);
    const auto stored = co_await SharedPref::read(QString::fromLatin1(CustomTheme::kThemeKey));
    // A missing value, or one that is not a double, becomes 0 and so the light theme; any other
    // number, 1 for example, gives the dark one.
    const double value = stored && stored->isDouble() ? stored->toDouble() : 0;
    if (!self)
        co_return;
    co_await myTheme().toggleTheme(value == 0 ? ThemeMode::light : ThemeMode::dark);
}

void MyApp::themeListener() {
    // Cross-fade from the old look to the new one over 200 ms.
    if (_firstThemeApplied && isVisible() && width() > 0 && height() > 0) {
        auto *snapshot = new QLabel(this);
        // Only a picture: a click during the fade goes to what the new look shows there.
        snapshot->setAttribute(Qt::WA_TransparentForMouseEvents);
        snapshot->setPixmap(grab());
        snapshot->setGeometry(rect());
        auto *effect = new QGraphicsOpacityEffect(snapshot);
        snapshot->setGraphicsEffect(effect);
        snapshot->show();
        snapshot->raise();
        auto *fade = new QPropertyAnimation(effect, "opacity", snapshot);
        fade->setDuration(200);
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        // The effect and the animation belong to the label, so deleting it frees all three.
        connect(fade, &QPropertyAnimation::finished, snapshot, &QObject::deleteLater);
        fade->start();
    }
    // Set by the first signal, which therefore applies its theme without a fade; later ones fade
    // if the widget is visible and has a size.
    _firstThemeApplied = true;
    applyTheme();
}

void MyApp::applyTheme() {
    const AppTheme &theme = myTheme().theme();
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme.scaffoldBackground);
    palette.setColor(QPalette::WindowText, theme.onBackground);
    palette.setColor(QPalette::Base, theme.surface);
    palette.setColor(QPalette::Text, theme.onSurface);
    palette.setColor(QPalette::Button, theme.surface);
    palette.setColor(QPalette::ButtonText, theme.onSurface);
    setPalette(palette);
    setAutoFillBackground(true);
    // Screens draw from the current theme: redraw all of them.
    const auto widgets = findChildren<QWidget *>();
    for (QWidget *widget : widgets)
        widget->update();
    update();
}

void MyApp::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The scale must know the new size before the navigator is resized, because screens laid out
    // by setGeometry may compute with it.
    ScreenUtil::instance().setSize(event->size());
    _navigator->setGeometry(rect());
}

void MyApp::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), myTheme().theme().scaffoldBackground);
}
