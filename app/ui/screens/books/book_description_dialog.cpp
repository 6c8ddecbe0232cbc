#include "ui/screens/books/book_description_dialog.h"

#include "ui/widgets/accessibility.h"

#include "ui/widgets/app_fonts.h"
#include "ui/widgets/svg_icon.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/interface_text.h"
#include "utils/scale/screen_util.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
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
    _description = new QLabel(panel());
    _description->setObjectName(QStringLiteral("descriptionText"));
    _description->setWordWrap(true);
    _description->setTextFormat(Qt::PlainText);
    _description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(_description, 1);
    connect(_close, &QAbstractButton::clicked, this, &DialogRoute::closeDialog);
    setCancelButton(_close);
    onInterfaceTextChanged(this, [this] {
        retranslate();
        relayoutPanel();
    });
    restyle();
    retranslate();
}

QSize BookDescriptionDialog::panelSizeHint() const {
    const int width = du::wi(600);
    const int height = panel()->layout()->hasHeightForWidth()
                           ? panel()->layout()->totalHeightForWidth(width)
                           : panel()->sizeHint().height();
    return {width, height};
}

void BookDescriptionDialog::restyle() {
    DialogRoute::restyle();
    setPanelRadius(du::r(12));
    panel()->layout()->setContentsMargins(du::wi(24), du::hi(24), du::wi(24), du::hi(24));
    _title->setFont(fonts::interfaceFont(du::sp(24), fonts::medium));
    _title->setStyleSheet(QStringLiteral("color: %1;").arg(kAccentOrange.name()));
    auto *close = static_cast<CloseIconButton *>(_close);
    close->tint = myTheme().theme().text.headlineSmall.color;
    close->setFixedSize(du::wi(24), du::wi(24));
    close->update();
    _gap->setFixedHeight(du::hi(16));
    _description->setFont(fonts::interfaceFont(du::sp(16)));
    _description->setStyleSheet(QStringLiteral("color: %1;").arg(kDescriptionGrey.name()));
}

void BookDescriptionDialog::retranslate() {
    _title->setText(t(_payload.title));
    _description->setText(t(_payload.description));
}
