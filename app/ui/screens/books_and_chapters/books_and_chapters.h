#pragma once

#include "data/models/book_payload.h"
#include "data/models/hadith_model.h"
#include "data/models/kalvora_baab_model.h"
#include "data/models/kitaab_model.h"
#include "utils/settings/reading_places.h"

#include <QString>
#include <QWidget>

class BabView;
class GoToHadithField;
class KitaabList;
class LanguageSwitch;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QStackedLayout;
class SearchField;
class SliderPopupMenuButton;
class VolumeReadingState;

// Where a reader enters a downloaded volume: on the left the volume's title, the search field,
// the banner of the volume's introduction and the kitaabs; on the right the selected kitaab
// (BabView). The screen owns the volume's reading state from opening until it closes.
class BooksAndChapters : public QWidget {
    Q_OBJECT
public:
    explicit BooksAndChapters(BookPayload payload, QWidget *parent = nullptr);
    ~BooksAndChapters() override;

    const BookPayload &payload() const { return _payload; }
    VolumeReadingState &state() const { return *_state; }

    QLineEdit *searchEdit() const;
    QAbstractButton *clearButton() const;
    QWidget *banner() const { return _banner; }
    QLabel *titleLabel() const { return _title; }
    KitaabList *kitaabList() const { return _kitaabs; }
    // The "Choose chapter" text while no kitaab is selected.
    QLabel *placeholder() const { return _placeholder; }
    BabView *babView() const { return _babView; }
    SliderPopupMenuButton *sizeButton() const { return _sizeButton; }

    // Opens the volume's introduction (the banner's tap).
    void openIntroduction();

    GoToHadithField *goToField() const { return _goTo; }
    // The go-to field's Enter: opens the baab holding the hadith with that number, scrolled to
    // its card, which is marked briefly. Otherwise says why under the field and returns false.
    bool goToHadith(const QString &typed);
    // Continue reading: once the volume is loaded, selects the place's kitaab and opens its baab
    // scrolled to its card. A place the volume no longer holds is forgotten and the volume opens
    // as usual. Returns false only for such a place found at once.
    bool continueAt(const ReadingPlace &place);
    // Once the volume is loaded, opens the baab holding the hadith with this id scrolled to its
    // card, which is marked briefly (as going to it by number does). Returns false only when the
    // volume, loaded already, holds no such hadith.
    bool openHadith(std::int64_t hadithId);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void redraw();
    void retranslate();
    bool applyPlace(const ReadingPlace &place);
    bool applyHadith(std::int64_t hadithId);
    // Opens the view that shows hadith, marked; false when the volume's tree does not place it.
    bool openHadithModel(const HadithModel &hadith);
    // Selects kitaab and opens the view of baab (none: the kitaab's hadiths of no baab) at the
    // hadith. False when there is nothing to open, or when the view would not show the hadith
    // and mark (going to it by number) asks for it.
    bool openAt(const KitaabModel &kitaab, const std::optional<KalvoraBaabModel> &baab,
                std::int64_t hadithId, bool mark);

    BookPayload _payload;
    VolumeReadingState *_state = nullptr;
    QLabel *_title = nullptr;
    SearchField *_search = nullptr;
    QWidget *_banner = nullptr;
    KitaabList *_kitaabs = nullptr;
    QStackedLayout *_right = nullptr;
    QLabel *_placeholder = nullptr;
    QWidget *_kitaabPane = nullptr;
    BabView *_babView = nullptr;
    LanguageSwitch *_languageSwitch = nullptr;
    SliderPopupMenuButton *_sizeButton = nullptr;
    GoToHadithField *_goTo = nullptr;
    std::optional<ReadingPlace> _pendingPlace;
    std::optional<std::int64_t> _pendingHadith;
};
