/*
 * Shows one baab at a time in a HadithView and lets the reader step through the baabs of a kitaab
 * with two bottom buttons or the view's keys. The baabs and hadiths are handed over at
 * construction, and _currentIndex alone says which baab is shown. A step moves the index, gives
 * the view that baab with its filtered hadiths, then calls showCurrent to bring the buttons and
 * the title in line. The title is rebuilt from the same index when the theme, the script or the
 * screen scale changes.
 */
#include "ui/screens/hadith/hadith_view_overlay.h"

#include "ui/screens/hadith/hadith_keys.h"
#include "ui/widgets/accessibility.h"

#include "ui/screens/hadith/hadith_view.h"
#include "ui/widgets/rounded_box.h"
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

const QColor kTitleGrey(0x6F, 0x79, 0x77);

// A picture button; drawn at 40 percent opacity, and inert, while disabled.
class StepButton : public QAbstractButton {
public:
    StepButton(QString asset, QWidget *parent) : QAbstractButton(parent), _asset(std::move(asset)) {
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override { return {du::ri(40), du::ri(40)}; }

protected:
    void changeEvent(QEvent *event) override {
        if (event->type() == QEvent::EnabledChange)
            setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // The base class still needs the event: it lets go of a button that is disabled while
        // pressed and has it repainted.
        QAbstractButton::changeEvent(event);
    }
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setOpacity(isEnabled() ? 1.0 : 0.4);
        // The picture stays square and centred: a button of 60 by 40 gives a side of 40, drawn at
        // x 10 and y 0. It is rendered at the screen's pixel ratio so that it stays sharp.
        const int side = std::min(width(), height());
        painter.drawPixmap(
            (width() - side) / 2, (height() - side) / 2,
            SvgIcon::render(_asset, QSize(side, side), std::nullopt, devicePixelRatioF()));
    }

private:
    QString _asset;
};

} // namespace

// _baabs is declared before _currentIndex and so is filled first; the clamp relies on that order.
// With 5 baabs a startIndex of 9 becomes 4 and -1 becomes 0; an empty list gives 0.
HadithViewOverlay::HadithViewOverlay(QList<KalvoraBaabModel> baabs, KitaabModel kitaab,
                                     QList<HadithModel> hadiths,
                                     std::optional<QString> highlightText, std::int64_t volumeId,
                                     int startIndex, QWidget *parent)
    : QWidget(parent), _baabs(std::move(baabs)), _kitaab(std::move(kitaab)),
      _hadiths(std::move(hadiths)),
      _currentIndex(std::clamp(startIndex, 0, std::max(0, int(_baabs.size()) - 1))) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Unlike at, value gives a default baab when the list is empty.
    const KalvoraBaabModel baab = _baabs.value(_currentIndex);
    _view =
        new HadithView(baab, _kitaab, hadithsOf(baab), std::move(highlightText), volumeId, this);
    column->addWidget(_view, 1);

    auto *bar = new RoundedBox(RoundedBox::Fill::scaffoldBackground, 0, this);
    bar->setObjectName(QStringLiteral("bottomBar"));
    auto *row = new QHBoxLayout(bar);
    row->addStretch(1);
    _previous = new StepButton(QStringLiteral("assets/svg/prev.svg"), bar);
    _previous->setObjectName(QStringLiteral("previousButton"));
    row->addWidget(_previous);
    _title = new QLabel(bar);
    _title->setObjectName(QStringLiteral("baabTitle"));
    _title->setAlignment(Qt::AlignCenter);
    _title->setTextFormat(Qt::PlainText);
    row->addWidget(_title);
    _next = new StepButton(QStringLiteral("assets/svg/next.svg"), bar);
    _next->setObjectName(QStringLiteral("nextButton"));
    a11y::setName(_previous, QStringLiteral("Oldingi bob"));
    a11y::setName(_next, QStringLiteral("Keyingi bob"));
    row->addWidget(_next);
    row->addStretch(1);
    column->addWidget(bar);

    connect(_previous, &QAbstractButton::clicked, this, &HadithViewOverlay::_goToPreviousBaab);
    connect(_next, &QAbstractButton::clicked, this, &HadithViewOverlay::_goToNextBaab);
    // These callbacks reach the steps without passing through the buttons and their disabled
    // state, so the steps check the ends of the list themselves.
    _view->keys()->setBaabSteps([this] { _goToPreviousBaab(); }, [this] { _goToNextBaab(); });

    const auto relayout = [this, row] {
        row->setContentsMargins(du::wi(24), du::hi(12), du::wi(24), du::hi(12));
        row->setSpacing(du::wi(16));
        retranslate();
    };
    connect(&ScreenUtil::instance(), &ScreenUtil::sizeChanged, this, relayout);
    connect(&myTheme(), &CustomTheme::changed, this, [this, bar] {
        retranslate();
        bar->update();
    });
    onInterfaceTextChanged(this, [this] { retranslate(); });
    relayout();
    showCurrent();
}

HadithViewOverlay::~HadithViewOverlay() = default;

// Goes through all the hadiths on each call and keeps their order; a baab without hadiths gives an
// empty list.
QList<HadithModel> HadithViewOverlay::hadithsOf(const KalvoraBaabModel &baab) const {
    QList<HadithModel> result;
    for (const HadithModel &hadith : _hadiths)
        if (hadith.idBaab == baab.id)
            result.append(hadith);
    return result;
}

void HadithViewOverlay::_goToPreviousBaab() {
    if (_currentIndex <= 0)
        return;
    // The index moves first because showCurrent reads it. The reference below stays valid, as
    // _baabs is not changed after construction.
    --_currentIndex;
    const KalvoraBaabModel &baab = _baabs.at(_currentIndex);
    _view->setBaab(baab, hadithsOf(baab));
    showCurrent();
}

void HadithViewOverlay::_goToNextBaab() {
    if (_currentIndex >= int(_baabs.size()) - 1)
        return;
    ++_currentIndex;
    const KalvoraBaabModel &baab = _baabs.at(_currentIndex);
    _view->setBaab(baab, hadithsOf(baab));
    showCurrent();
}

void HadithViewOverlay::showCurrent() {
    _previous->setEnabled(_currentIndex > 0);
    _next->setEnabled(_currentIndex < int(_baabs.size()) - 1);
    retranslate();
}

void HadithViewOverlay::retranslate() {
    const TextStyle &style = myTheme().theme().text.headlineMedium;
    _title->setFont(style.font());
    QPalette palette = _title->palette();
    palette.setColor(QPalette::WindowText, kTitleGrey);
    _title->setPalette(palette);
    // A kitaab title X and baab number 3 make "X. 3-bob."; the title and the suffix go through t,
    // the number does not.
    const KalvoraBaabModel baab = _baabs.value(_currentIndex);
    _title->setText(t(_kitaab.uzTitlePlain.value_or(QString())) + QStringLiteral(". ") +
                    baab.baabNumber.toString() + t(QStringLiteral("-bob")) + QStringLiteral("."));
}
