#include "ui/widgets/app_dialog.h"

#include "ui/widgets/accessibility.h"

#include "ui/widgets/svg_icon.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/navigation/my_navigator.h"
#include "utils/scale/screen_util.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
const QString kCloseAsset = QStringLiteral("assets/svg/close-circle.svg");
// Room around the picture that also takes taps, as an icon button has.
constexpr int kCloseTapPadding = 8;
} // namespace

// The close picture as a button, with a round hover veil.
class AppDialogCloseButton : public QAbstractButton {
public:
    explicit AppDialogCloseButton(QWidget *parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setAttribute(Qt::WA_Hover);
        a11y::setName(this, QStringLiteral("Yopish"));
    }
    QColor tint;
    int iconSide = 24;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || isDown() || hasFocus()) {
            QColor veil = tint;
            veil.setAlpha(isDown() ? 40 : 20);
            painter.setPen(Qt::NoPen);
            painter.setBrush(veil);
            painter.drawEllipse(QRectF(rect()));
        }
        const QPoint at((width() - iconSide) / 2, (height() - iconSide) / 2);
        painter.drawPixmap(
            at, SvgIcon::render(kCloseAsset, QSize(iconSide, iconSide), tint, devicePixelRatioF()));
    }
    bool event(QEvent *event) override {
        if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave)
            update();
        return QAbstractButton::event(event);
    }
};

AppDialog::AppDialog(QWidget *content, QWidget *parent)
    : DialogRoute(parent), _content(content), _scroll(new QScrollArea(panel())),
      _close(new AppDialogCloseButton(panel())) {
    auto *column = new QVBoxLayout(panel());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_scroll);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setAutoFillBackground(false);
    _scroll->viewport()->setAutoFillBackground(false);
    _scroll->setWidget(_content);
    // The scroll area makes its content opaque; the panel's colour and corners must show.
    _content->setAutoFillBackground(false);
    // The scroll area swallows its content's size changes; the panel must follow them.
    _content->installEventFilter(this);
    panel()->installEventFilter(this);
    _close->raise();
    connect(_close, &QAbstractButton::clicked, this, [] { navigationService().goBack(); });
    setCancelButton(_close);
    restyle();
}

QAbstractButton *AppDialog::closeButton() const {
    return _close;
}

QSize AppDialog::panelSizeHint() const {
    QSize hint = _content->sizeHint()
                     .expandedTo(_content->minimumSizeHint())
                     .expandedTo(_content->minimumSize())
                     .boundedTo(_content->maximumSize());
    if (_content->hasHeightForWidth())
        hint.setHeight(_content->heightForWidth(hint.width()));
    // Leave room for the scroll bar when the content will not fit.
    if (hint.height() > availableRect().height())
        hint.rwidth() += _scroll->verticalScrollBar()->sizeHint().width();
    return hint;
}

void AppDialog::restyle() {
    DialogRoute::restyle();
    setPanelRadius(du::r(18));
    _close->tint = myTheme().theme().text.titleMedium.color;
    _close->iconSide = du::ri(24);
    const int side = _close->iconSide + 2 * kCloseTapPadding;
    _close->setFixedSize(side, side);
    placeCloseButton();
    _close->update();
}

void AppDialog::placeCloseButton() {
    // 5 h from the top and 5 w from the right of the panel, measured to the picture.
    _close->move(panel()->width() - du::wi(5) - _close->width() + kCloseTapPadding,
                 du::hi(5) - kCloseTapPadding);
    _close->raise();
}

bool AppDialog::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _content && event->type() == QEvent::LayoutRequest)
        placePanel();
    if (watched == panel() && event->type() == QEvent::Resize)
        placeCloseButton();
    return DialogRoute::eventFilter(watched, event);
}
