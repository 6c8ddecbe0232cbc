#pragma once

#include "data/models/book_payload.h"

#include <QString>
#include <QWidget>

class BabView;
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

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void redraw();
    void retranslate();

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
};
