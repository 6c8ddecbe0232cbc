/*
 * Runs a code dialog on one counter: _elapsed, raised by the timer's firings, decides the
 * countdown text, the button's label and what a press does. The constructor stacks the widgets in
 * the column, starts the timer and sets the texts; from then on each counted tick goes through
 * retranslate(). A press before the time is up hands the code to the subclass's confirm(), which
 * can answer through setLoading() and refuse(). After that a press just goes back.
 */
#include "ui/screens/auth/code_confirm/code_dialog.h"

#include "ui/screens/auth/code_confirm/code_entry.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_fonts.h"
#include "ui/widgets/snack_bar.h"
#include "utils/app_localization.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/navigation/my_navigator.h"
#include "utils/scale/screen_util.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QColor kCountdownOrange{0xFF, 0x87, 0x01};
}

CodeDialog::CodeDialog(bool largeTitle, std::optional<QString> sentTo, QWidget *parent)
    : AccountDialog(parent), _sentTo(std::move(sentTo)), _timer(new QTimer(this)) {
    setBarrierDismissible(false);
    // The explicit return type keeps this a reference; a deduced one would copy the style, and
    // addTitle's function would return a reference to a dead temporary.
    _title = addTitle([largeTitle]() -> const TextStyle & {
        return largeTitle ? myTheme().theme().text.headlineLarge
                          : myTheme().theme().text.headlineSmall;
    });
    if (_sentTo) {
        addGap(12);
        _sentLine = new QLabel(content());
        _sentLine->setAlignment(Qt::AlignCenter);
        _sentLine->setWordWrap(true);
        _sentLine->setTextFormat(Qt::RichText);
        column()->addWidget(_sentLine);
    }
    addGap(28);
    _entry = new CodeEntry(content());
    column()->addWidget(_entry, 0, Qt::AlignHCenter);
    addGap(24);
    _countdown = new QLabel(content());
    _countdown->setAlignment(Qt::AlignCenter);
    followDesignSize(
        [this] { _countdown->setFont(fonts::interfaceFont(du::sp(32), fonts::semiBold)); });
    QPalette colours = _countdown->palette();
    colours.setColor(QPalette::WindowText, kCountdownOrange);
    _countdown->setPalette(colours);
    column()->addWidget(_countdown);
    addGap(24);
    _button = addButton();
    _button->setOnTap([this] { pressed(); });

    _timer->setInterval(kTickMs);
    connect(_timer, &QTimer::timeout, this, &CodeDialog::tick);
    _timer->start();
    // Must follow the creation of the title, countdown and button, because retranslate() uses them
    // unchecked; only _sentLine may be null.
    watchTexts();
    // The line under the title carries its text size in its markup.
    connect(&ScreenUtil::instance(), &ScreenUtil::sizeChanged, this, [this] { retranslate(); });
}

QString CodeDialog::code() const {
    return _entry->code();
}

QString CodeDialog::formatRemaining(int seconds) {
    // Negative input counts as 0. 75 seconds give 75 / 60 = 1 and 75 % 60 = 15, so "01:15"; 120
    // give "02:00".
    seconds = std::max(seconds, 0);
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString CodeDialog::remainingText() const {
    return formatRemaining(kCountdownSeconds - _elapsed);
}

void CodeDialog::tick() {
    // tick() is public and can be called after the timer stopped; this keeps _elapsed from passing
    // kCountdownSeconds.
    if (timeIsUp())
        return;
    ++_elapsed;
    if (timeIsUp())
        _timer->stop();
    // At the 120th tick this shows "00:00" and turns the button to "retry" in one step.
    retranslate();
}

void CodeDialog::retranslate() {
    _title->setText(trKey(QStringLiteral("enter_code")));
    if (_sentLine) {
        const AppTheme &theme = myTheme().theme();
        _sentLine->setText(
            QStringLiteral("<span style=\"font-family:'Poppins'; font-size:%1px; font-weight:500; "
                           "color:%2\">%3</span><span style=\"font-family:'Poppins'; "
                           "font-size:%4px; color:#6F7977\">%5</span>")
                // One pass: a login holding "%4" must not take the next value's place.
                .arg(QString::number(qRound(theme.text.headlineSmall.size)),
                     theme.text.headlineSmall.color.name(), _sentTo->toHtmlEscaped(),
                     QString::number(qRound(du::sp(14))),
                     trKey(QStringLiteral("code_sent")).toHtmlEscaped()));
    }
    _countdown->setText(remainingText());
    _button->setTitle(trKey(timeIsUp() ? QStringLiteral("retry") : QStringLiteral("confirm")));
}

void CodeDialog::pressed() {
    if (timeIsUp()) {
        navigationService().goBack();
        return;
    }
    // The code has no validator: fewer than five digits are sent too.
    confirm(_entry->code());
    // Whichever child holds the focus loses it once the code is handed over, so further typing
    // does not reach the code boxes.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
}

void CodeDialog::setLoading(bool loading) {
    _button->setLoading(loading);
}

void CodeDialog::refuse(const QString &text) {
    _entry->shake();
    SnackBar::show(text, this);
}
