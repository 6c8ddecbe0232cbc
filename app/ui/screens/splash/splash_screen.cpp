/*
 * Shows a start page of two pictures and a title, then asks the navigator to replace it once its
 * timer has fired and no hold is set. The hold flag and the waiting pointer are shared by all
 * instances, so timeUp() navigates when nothing holds it and otherwise leaves that to release().
 * Sizes, font and text are set in relayout(), which runs again when the screen size, theme or
 * script changes.
 */
#include "ui/screens/splash/splash_screen.h"

#include "ui/widgets/svg_icon.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/interface_text.h"
#include "utils/navigation/my_navigator.h"
#include "utils/scale/screen_util.h"
#include "utils/startup_probe.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {
bool g_held = false;
// The splash whose 2 seconds passed while start-up held it.
QPointer<SplashScreen> g_waiting;
} // namespace

void SplashScreen::hold() {
    g_held = true;
}

void SplashScreen::release() {
    g_held = false;
    // Emptied before navigating, so a second release() does not navigate again. The pointer is
    // only tested: a splash destroyed while waiting leaves it null, and then nothing is replaced.
    if (QPointer<SplashScreen> waiting = std::exchange(g_waiting, nullptr))
        navigationService().navigateToReplacement();
}

bool SplashScreen::held() {
    return g_held;
}

SplashScreen::SplashScreen(QWidget *parent) : QWidget(parent) {
    auto *column = new QVBoxLayout(this);
    _logo = new SvgIcon(QStringLiteral("assets/svg/logo.svg"), this);
    _title = new QLabel(this);
    _title->setAlignment(Qt::AlignCenter);
    _partner = new SvgIcon(QStringLiteral("assets/images/logoTavrin.png"), this);
    _partner->setObjectName(QStringLiteral("partnerLogo"));
    // The free space is spread evenly around the three items.
    column->addStretch();
    column->addWidget(_logo, 0, Qt::AlignHCenter);
    column->addStretch();
    column->addWidget(_title, 0, Qt::AlignHCenter);
    column->addStretch();
    column->addWidget(_partner, 0, Qt::AlignHCenter);
    column->addStretch();

    connect(&ScreenUtil::instance(), &ScreenUtil::sizeChanged, this, &SplashScreen::relayout);
    connect(&myTheme(), &CustomTheme::changed, this, &SplashScreen::relayout);
    onInterfaceTextChanged(this, [this] { relayout(); });
    // The connections above react to changes; the first sizes, font and text come from this call.
    relayout();
    StartupProbe::watch(this, StartupProbe::Stage::Splash);

    // With this as context, the call is dropped if the splash is destroyed first.
    QTimer::singleShot(2000, this, &SplashScreen::timeUp);
}

void SplashScreen::timeUp() {
    if (g_held) {
        g_waiting = this;
        return;
    }
    navigationService().navigateToReplacement();
}

void SplashScreen::relayout() {
    _logo->setFixedSize(du::wi(420), du::hi(420));
    const TextStyle &style = myTheme().theme().text.displayLarge;
    _title->setFont(style.font());
    _title->setStyleSheet(QStringLiteral("color: %1;").arg(style.color.name()));
    _title->setText(t(QStringLiteral("Dusar kalvora")));
    _partner->setFixedSize(du::wi(140), du::hi(140));
}

void SplashScreen::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), myTheme().theme().surface);
}
