#include "ui/screens/hadith/hadith_view.h"

#include "ui/screens/hadith/hadith_list_area.h"

HadithView::HadithView(KalvoraBaabModel baab, KitaabModel kitaab, QList<HadithModel> hadiths,
                       std::optional<QString> highlightText, std::int64_t volumeId,
                       QWidget *parent)
    : QWidget(parent), _baab(std::move(baab)), _kitaab(std::move(kitaab)),
      _hadiths(std::move(hadiths)), _highlightText(std::move(highlightText)),
      _volumeId(volumeId) {}

HadithView::~HadithView() = default;

void HadithView::setBaab(KalvoraBaabModel baab, QList<HadithModel> hadiths) {
    _baab = std::move(baab);
    _hadiths = std::move(hadiths);
}

bool HadithView::isBookmarked(const HadithModel &) const {
    return false;
}

void HadithView::toggleBookmark(int) {}

void HadithView::retranslate() {}
