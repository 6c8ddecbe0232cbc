#include "ui/screens/hadith/hadith_view_overlay.h"

#include "ui/screens/hadith/hadith_view.h"

HadithViewOverlay::HadithViewOverlay(QList<KalvoraBaabModel> baabs, KitaabModel kitaab,
                                     QList<HadithModel> hadiths,
                                     std::optional<QString> highlightText, std::int64_t volumeId,
                                     int startIndex, QWidget *parent)
    : QWidget(parent), _baabs(std::move(baabs)), _kitaab(std::move(kitaab)),
      _hadiths(std::move(hadiths)), _currentIndex(startIndex) {
    const KalvoraBaabModel baab = _baabs.value(_currentIndex);
    _view = new HadithView(baab, _kitaab, hadithsOf(baab), std::move(highlightText), volumeId,
                           this);
}

HadithViewOverlay::~HadithViewOverlay() = default;

QList<HadithModel> HadithViewOverlay::hadithsOf(const KalvoraBaabModel &baab) const {
    QList<HadithModel> result;
    for (const HadithModel &hadith : _hadiths)
        if (hadith.idBaab == baab.id)
            result.append(hadith);
    return result;
}

void HadithViewOverlay::_goToPreviousBaab() {}
void HadithViewOverlay::_goToNextBaab() {}
void HadithViewOverlay::showCurrent() {}
void HadithViewOverlay::retranslate() {}
