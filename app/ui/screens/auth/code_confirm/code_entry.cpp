/*
 * Holds a code of up to five digits in _code and paints it as boxes, without a text field
 * underneath. Typing, Backspace and a confirmed paste all end in setCode(), which filters the
 * text, starts the fades of the digits that changed, repaints and emits changed(). The animations
 * only write _opacity and _shakeOffset and ask for a repaint; paintEvent() draws from both. A
 * paste goes through a question dialog first, and setCode() is reached only if the reader accepts.
 */
#include "ui/screens/auth/code_confirm/code_entry.h"

#include "ui/widgets/app_fonts.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/dialog_route.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/interface_text.h"
#include "utils/scale/screen_util.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

namespace {
constexpr int kBox = 50;
constexpr int kGap = 14;
const QColor kFaintBorder{0x6F, 0x79, 0x77, 61};

// Keeps ASCII digits only, in their order, and cuts off what exceeds the length: "12-34 567"
// becomes "12345". Text without digits gives an empty string.
QString digitsOf(const QString &text) {
    QString digits;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    return digits.left(CodeEntry::kLength);
}

// The question before a paste: a title, the question with the code, "Киритиш" and "Бекор қилиш".
class PasteCodeDialog : public DialogRoute {
public:
    PasteCodeDialog(const QString &code, std::function<void()> onPaste) {
        auto *column = new QVBoxLayout(panel());
        column->setContentsMargins(24, 24, 24, 16);
        column->setSpacing(12);
        const AppTheme &theme = myTheme().theme();
        auto *title = new QLabel(QStringLiteral("Кодни жойлаштириш"), panel());
        title->setFont(theme.text.headlineMedium.font());
        auto *question =
            new QLabel(QStringLiteral("Ушбу кодни жойлаштирмоқчимисиз ") + code, panel());
        question->setWordWrap(true);
        question->setTextFormat(Qt::PlainText);
        question->setFont(theme.text.titleMedium.font());
        for (QLabel *label : {title, question}) {
            QPalette colours = label->palette();
            colours.setColor(QPalette::WindowText, theme.text.titleMedium.color);
            label->setPalette(colours);
        }
        column->addWidget(title);
        column->addWidget(question);
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        _cancel = new QPushButton(QStringLiteral("Бекор қилиш"), panel());
        _paste = new QPushButton(QStringLiteral("Киритиш"), panel());
        for (QPushButton *button : {_cancel, _paste}) {
            button->setFlat(true);
            button->setCursor(Qt::PointingHandCursor);
            button->setFont(fonts::interfaceFont(15, fonts::medium));
            button->setStyleSheet(QStringLiteral("color: #FF9825; padding: 6px 12px;"));
            row->addWidget(button);
        }
        column->addLayout(row);
        QObject::connect(_cancel, &QPushButton::clicked, this, [this] { closeDialog(); });
        setCancelButton(_cancel);
        QObject::connect(_paste, &QPushButton::clicked, this, [this, onPaste] {
            closeDialog();
            onPaste();
        });
    }
    QPushButton *_paste;
    QPushButton *_cancel;

protected:
    QSize panelSizeHint() const override { return {360, panel()->layout()->sizeHint().height()}; }
};
} // namespace

CodeEntry::CodeEntry(QWidget *parent) : QWidget(parent), _shake(new QVariantAnimation(this)) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setCursor(Qt::IBeamCursor);
    setAccessibleName(QStringLiteral("code"));
    for (int i = 0; i < kLength; ++i) {
        _opacity.append(0);
        auto *fade = new QVariantAnimation(this);
        fade->setDuration(kFadeMs);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        connect(fade, &QVariantAnimation::valueChanged, this, [this, i](const QVariant &value) {
            _opacity[i] = value.toDouble();
            update();
        });
        _fades.append(fade);
    }
    _shake->setDuration(kShakeMs);
    _shake->setStartValue(0.0);
    _shake->setEndValue(1.0);
    connect(_shake, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // Three swings that die away.
        const double progress = value.toDouble();
        // The offset is about 9.2 at progress 1/12 (10 * 11/12), -7.5 at 1/4 and 0 at the end, so
        // it stays below 10 either way.
        setShakeOffset(std::sin(progress * 6 * std::numbers::pi) * 10 * (1 - progress));
    });
    connect(_shake, &QVariantAnimation::finished, this, [this] { setShakeOffset(0); });
    setFixedSize(sizeHint());
}

QSize CodeEntry::sizeHint() const {
    // The boxes take 5 * 50 + 4 * 14 = 306; the extra 24 leaves 12 on each side, more than the
    // shake's largest offset, so a shaken box is not clipped. The extra 4 in height leaves 2 above
    // and below.
    return {kLength * kBox + (kLength - 1) * kGap + 24, kBox + 4};
}

// The boxes are centred, then moved by the shake. At the fixed width of 330 and at rest, box 2
// starts at 12 + 2 * 64 = 140.
QRect CodeEntry::boxRect(int box) const {
    const int total = kLength * kBox + (kLength - 1) * kGap;
    const int left = (width() - total) / 2 + qRound(_shakeOffset);
    return {left + box * (kBox + kGap), 2, kBox, kBox};
}

void CodeEntry::setCode(const QString &text) {
    const QString digits = digitsOf(text);
    if (digits == _code)
        return;
    const QString before = _code;
    _code = digits;
    // Compares place by place: going from "123" to "124" fades in box 2 alone, while shortening to
    // "12" only resets the opacity of the empty boxes.
    for (int i = 0; i < kLength; ++i) {
        if (i >= _code.size())
            _opacity[i] = 0;
        else if (i >= before.size() || before[i] != _code[i])
            startFade(i);
    }
    update();
    Q_EMIT changed(_code);
}

void CodeEntry::startFade(int box) {
    // start() does nothing on a running animation, so it is stopped first to begin again from 0.
    _fades[box]->stop();
    _opacity[box] = 0;
    _fades[box]->start();
}

double CodeEntry::digitOpacity(int box) const {
    return _opacity.value(box);
}

void CodeEntry::requestPaste(const QString &text) {
    const QString digits = digitsOf(text);
    if (digits.isEmpty())
        return;
    // The question may be answered after this control is gone, hence the guarded pointer. An
    // accepted paste replaces the whole code: "12" in the boxes and "345" pasted give "345".
    QPointer<CodeEntry> self(this);
    showAppDialog(new PasteCodeDialog(digits, [self, digits] {
        if (self)
            self->setCode(digits);
    }));
}

void CodeEntry::shake() {
    _shake->stop();
    _shake->start();
}

bool CodeEntry::isShaking() const {
    return _shake->state() == QAbstractAnimation::Running;
}

void CodeEntry::setShakeOffset(double offset) {
    _shakeOffset = offset;
    update();
}

QColor CodeEntry::boxBorder(int box) const {
    // The box being typed into is the first empty one: with two digits it is box 2. With all five
    // filled it stays at box 4, the last.
    const bool typing = hasFocus() && box == std::min<int>(_code.size(), kLength - 1);
    return box < _code.size() || typing ? kAccentOrange : kFaintBorder;
}

void CodeEntry::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const TextStyle &style = myTheme().theme().text.headlineMedium;
    painter.setFont(fonts::interfaceFont(22, fonts::medium));
    for (int i = 0; i < kLength; ++i) {
        // The pen, 2 wide, is centred on the outline, so pulling the outline in by 1 keeps the
        // stroke inside the box.
        const QRectF box = QRectF(boxRect(i)).adjusted(1, 1, -1, -1);
        painter.setPen(QPen(boxBorder(i), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, 12, 12);
        if (i < _code.size()) {
            QColor ink = style.color;
            ink.setAlphaF(float(_opacity[i]));
            painter.setPen(ink);
            painter.drawText(box, Qt::AlignCenter, QString(_code[i]));
        }
    }
}

void CodeEntry::keyPressEvent(QKeyEvent *event) {
    if (event->matches(QKeySequence::Paste)) {
        requestPaste(QApplication::clipboard()->text());
        return;
    }
    if (event->key() == Qt::Key_Backspace) {
        // On an empty code left(-1) returns the whole, empty string, and setCode() finds nothing
        // changed.
        setCode(_code.left(_code.size() - 1));
        return;
    }
    const QString text = event->text();
    // isDigit() also accepts digits of other scripts; the limit of 128 leaves 0 to 9. A sixth
    // digit is swallowed here, not passed on.
    if (text.size() == 1 && text[0].isDigit() && text[0].unicode() < 128) {
        if (_code.size() < kLength)
            setCode(_code + text);
        return;
    }
    QWidget::keyPressEvent(event);
}

void CodeEntry::mousePressEvent(QMouseEvent *event) {
    setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

void CodeEntry::focusInEvent(QFocusEvent *event) {
    // boxBorder() depends on hasFocus(), so the box being typed into needs a repaint.
    update();
    QWidget::focusInEvent(event);
}

void CodeEntry::focusOutEvent(QFocusEvent *event) {
    update();
    QWidget::focusOutEvent(event);
}
