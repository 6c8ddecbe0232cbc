#pragma once

#include "data/models/hadith_model.h"
#include "data/models/kalvora_baab_model.h"
#include "data/models/kitaab_model.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

class QLabel;
class HadithListArea;
class SliderPopupMenuButton;

// The hadiths of one baab (or the direct hadiths of a kitaab) as a scrolling list of cards: the
// baab's preface, then per hadith the Arabic text, the Uzbek text in the interface script with
// the last search underlined, and a bookmark button. Below a top bar with the back button, the
// text-size button and the full-screen toggle.
class HadithView : public QWidget {
    Q_OBJECT
public:
    HadithView(KalvoraBaabModel baab, KitaabModel kitaab, QList<HadithModel> hadiths,
               std::optional<QString> highlightText, std::int64_t volumeId,
               QWidget *parent = nullptr);
    ~HadithView() override;

    // Shows another baab in the same view; the bookmark keys stay as loaded.
    void setBaab(KalvoraBaabModel baab, QList<HadithModel> hadiths);

    const KalvoraBaabModel &baab() const { return _baab; }
    const QList<HadithModel> &hadiths() const { return _hadiths; }
    // The identities of the stored bookmarks, as loaded at creation and changed by the buttons.
    const QSet<QString> &bookmarkKeys() const { return _bookmarkKeys; }
    bool isBookmarked(const HadithModel &hadith) const;
    // What the bookmark button of the card of hadith does.
    void toggleBookmark(int index);

    HadithListArea *listArea() const { return _list; }
    SliderPopupMenuButton *sizeButton() const { return _sizeButton; }

private:
    void retranslate();

    KalvoraBaabModel _baab;
    KitaabModel _kitaab;
    QList<HadithModel> _hadiths;
    std::optional<QString> _highlightText;
    std::int64_t _volumeId;
    QSet<QString> _bookmarkKeys;

    QLabel *_backTitle = nullptr;
    SliderPopupMenuButton *_sizeButton = nullptr;
    HadithListArea *_list = nullptr;
};
