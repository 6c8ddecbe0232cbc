#pragma once

#include "data/models/hadith_model.h"
#include "data/models/kalvora_baab_model.h"
#include "data/models/kitaab_model.h"
#include "ui/export/hadith_pdf.h"

#include <QImage>
#include <QList>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <optional>

class QLabel;
class HadithCardFocus;
class HadithListArea;
class HadithNotes;
class HadithViewKeys;
class PdfButton;
class QFileDialog;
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
    // The reader's notes on this volume's hadiths.
    HadithNotes *notes() const { return _notes; }
    SliderPopupMenuButton *sizeButton() const { return _sizeButton; }
    HadithCardFocus *cardFocus() const { return _focus; }
    HadithViewKeys *keys() const { return _keys; }

    // The card's plain text as it is copied, in the interface script ("" for no such card).
    QString copyText(int card) const;
    // Puts copyText(card) on the clipboard.
    void copyCard(int card);
    // The card's hadith as a picture to share, in the current look and script (null for no such
    // card); put on the clipboard, or saved where the reader chooses.
    QImage picture(int card) const;
    void copyPicture(int card);
    QFileDialog *savePicture(int card);
    // The shown baab's hadiths as a PDF document in the interface script; saved where the reader
    // chooses (the top bar's "PDF").
    HadithPdf::Document pdfDocument() const;
    QFileDialog *exportPdf();
    PdfButton *pdfButton() const { return _pdfButton; }

    // Scrolls to the card of the hadith with this id and gives it the keyboard focus, marking it
    // briefly when asked; waits until the view is shown when it is not yet. False when no card
    // of the view shows that hadith.
    bool showHadith(std::int64_t hadithId, bool mark);
    // Stores where the reader is: this baab and the card at the top of the view.
    void recordPlace();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void retranslate();
    void applyPendingHadith();

    KalvoraBaabModel _baab;
    KitaabModel _kitaab;
    QList<HadithModel> _hadiths;
    std::optional<QString> _highlightText;
    std::int64_t _volumeId;
    QSet<QString> _bookmarkKeys;
    HadithNotes *_notes = nullptr;

    QLabel *_backTitle = nullptr;
    SliderPopupMenuButton *_sizeButton = nullptr;
    PdfButton *_pdfButton = nullptr;
    HadithListArea *_list = nullptr;
    HadithCardFocus *_focus = nullptr;
    HadithViewKeys *_keys = nullptr;
    // Where the reader is, stored a moment after the scrolling stops.
    QTimer _placeTimer;
    std::optional<std::pair<int, bool>> _pendingCard;
};
