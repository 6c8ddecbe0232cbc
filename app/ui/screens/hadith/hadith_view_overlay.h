/*
 * Keeps the whole list of baabs and hadiths next to one reused HadithView, so that a step needs
 * only a new index and another filter pass.
 */
#pragma once

#include "data/models/hadith_model.h"
#include "data/models/kalvora_baab_model.h"
#include "data/models/kitaab_model.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

class HadithView;
class QAbstractButton;
class QLabel;

// HadithView with a bottom bar that steps from baab to baab of the same kitaab.
class HadithViewOverlay : public QWidget {
    Q_OBJECT
public:
    HadithViewOverlay(QList<KalvoraBaabModel> baabs, KitaabModel kitaab, QList<HadithModel> hadiths,
                      std::optional<QString> highlightText, std::int64_t volumeId, int startIndex,
                      QWidget *parent = nullptr);
    ~HadithViewOverlay() override;

    int currentIndex() const { return _currentIndex; }
    HadithView *view() const { return _view; }
    QAbstractButton *previousButton() const { return _previous; }
    QAbstractButton *nextButton() const { return _next; }
    QLabel *titleLabel() const { return _title; }

    // Each step does nothing at its end of the list: the first baab for previous, the last for
    // next.
    void _goToPreviousBaab();
    void _goToNextBaab();

private:
    // The given hadiths whose id_baab is the baab's id.
    QList<HadithModel> hadithsOf(const KalvoraBaabModel &baab) const;
    // Must follow every change of _currentIndex, or the buttons and the title would still match
    // the old baab.
    void showCurrent();
    void retranslate();

    QList<KalvoraBaabModel> _baabs;
    KitaabModel _kitaab;
    QList<HadithModel> _hadiths;
    // Stays between 0 and the last position of _baabs; 0 when the list is empty.
    int _currentIndex = 0;

    HadithView *_view = nullptr;
    QAbstractButton *_previous = nullptr;
    QAbstractButton *_next = nullptr;
    QLabel *_title = nullptr;
};
