/*
 * Shows a title row above a scrolling text in a dialog panel whose height follows the text. The
 * constructor builds the widgets, then restyle() gives them fonts and fixed sizes and
 * retranslate() fills in the texts. panelSizeHint() measures those same widgets, so its answer is
 * right only after both have run. A change of the interface text therefore refills the labels
 * first and lays the panel out again afterwards.
 */
#include "ui/screens/books/book_description_dialog.h"

#include "ui/widgets/accessibility.h"

#include "ui/widgets/app_fonts.h"
#include "ui/widgets/scroll_bar_style.h"
#include "ui/widgets/svg_icon.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/interface_text.h"
#include "utils/scale/screen_util.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
const QColor kDescriptionGrey(0x6F, 0x79, 0x77);

// The close picture as a button.
class CloseIconButton : public QAbstractButton {
public:
    explicit CloseIconButton(QWidget *parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        a11y::setName(this, QStringLiteral("Yopish"));
    }
    // Set by restyle() from the theme; painting takes it as it is, so a change needs an update().
    QColor tint;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.drawPixmap(0, 0,
                           SvgIcon::render(QStringLiteral("assets/svg/close-circle.svg"), size(),
                                           tint, devicePixelRatioF()));
    }
};
} // namespace

BookDescriptionDialog::BookDescriptionDialog(BookPayload payload, QWidget *parent)
    : DialogRoute(parent), _payload(std::move(payload)) {
    auto *column = new QVBoxLayout(panel());
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    _title = new QLabel(panel());
    _title->setObjectName(QStringLiteral("descriptionTitle"));
    _title->setWordWrap(true);
    _title->setTextFormat(Qt::PlainText);
    auto *close = new CloseIconButton(panel());
    _close = close;
    row->addWidget(_title, 1);
    row->addWidget(_close, 0, Qt::AlignTop);
    column->addLayout(row);
    _gap = new QWidget(panel());
    column->addWidget(_gap);
    _scroll = new QScrollArea(panel());
    _scroll->setObjectName(QStringLiteral("descriptionScroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent because setWidget() below hands it to the scroll area, which then owns
    // it.
    _description = new QLabel;
    _description->setObjectName(QStringLiteral("descriptionText"));
    _description->setWordWrap(true);
    _description->setTextFormat(Qt::PlainText);
    _description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    _scroll->setWidget(_description);
    // The scroll area makes its content opaque; the panel's colour must show.
    _scroll->setAutoFillBackground(false);
    _scroll->viewport()->setAutoFillBackground(false);
    _description->setAutoFillBackground(false);
    column->addWidget(_scroll, 1);
    connect(_close, &QAbstractButton::clicked, this, &DialogRoute::closeDialog);
    setCancelButton(_close);
    onInterfaceTextChanged(this, [this] {
        retranslate();
        relayoutPanel();
    });
    // Called here because a virtual call made in the base constructor cannot reach this class's
    // override, and the widgets it styles did not exist then.
    restyle();
    retranslate();
}

// With scaling at 1, the width is 600 and the side margins are 24 each, so inner is 552 and the
// title wraps within 552 - 24 = 528 beside the close button. The title row is as high as the
// taller of the two.
QSize BookDescriptionDialog::panelSizeHint() const {
    const int width = du::wi(600);
    // The whole text's height: the panel is then shrunk to the window, and the text scrolls.
    const QMargins margins = panel()->layout()->contentsMargins();
    const int inner = width - margins.left() - margins.right();
    const int titleWidth = inner - _close->width();
    const int titleHeight = std::max(_close->height(), _title->heightForWidth(titleWidth));
    int height = margins.top() + titleHeight + _gap->height() +
                 _description->heightForWidth(inner) + margins.bottom();
    // Room for the scroll bar when the text will not fit.
    if (height > availableRect().height())
        height =
            margins.top() + titleHeight + _gap->height() +
            _description->heightForWidth(inner - _scroll->verticalScrollBar()->sizeHint().width()) +
            margins.bottom();
    return {width, height};
}

void BookDescriptionDialog::restyle() {
    DialogRoute::restyle();
    setPanelRadius(du::r(12));
    panel()->layout()->setContentsMargins(du::wi(24), du::hi(24), du::wi(24), du::hi(24));
    _title->setFont(fonts::interfaceFont(du::sp(24), fonts::medium));
    _title->setStyleSheet(QStringLiteral("color: %1;").arg(kAccentOrange.name()));
    // The cast holds because the constructor stores nothing but a CloseIconButton in _close; tint
    // is not part of QAbstractButton.
    auto *close = static_cast<CloseIconButton *>(_close);
    close->tint = myTheme().theme().text.headlineSmall.color;
    close->setFixedSize(du::wi(24), du::wi(24));
    close->update();
    // A fixed height, since panelSizeHint() adds _gap->height() to its sum.
    _gap->setFixedHeight(du::hi(16));
    _description->setFont(fonts::interfaceFont(du::sp(16)));
    _description->setStyleSheet(QStringLiteral("color: %1;").arg(kDescriptionGrey.name()));
    thin_scroll_bar::apply(_scroll->verticalScrollBar(), myTheme().isDark());
}

// Changes the texts only. The wrapped heights may differ afterwards, so a caller with the panel
// already laid out must follow with relayoutPanel().
void BookDescriptionDialog::retranslate() {
    _title->setText(t(_payload.title));
    _description->setText(t(_payload.description));
}
