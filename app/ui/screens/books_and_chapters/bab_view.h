#pragma once

#include "data/models/hadith_model.h"
#include "data/models/kalvora_baab_model.h"
#include "data/models/kitaab_model.h"

#include "ui/widgets/lazy_item_list.h"

#include <QHash>
#include <QList>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class VolumeReadingState;
class BabItems;

// The right pane of the books-and-chapters screen: the selected kitaab's introduction, the box
// of its hadiths that belong to no baab, and its baabs. A baab opens the hadith reader on it.
//
// The view remembers across drawings the baab it laid out last (the current baab): unset before
// the first drawing, none after a kitaab whose only entry is its introduction's gap. The box of
// direct hadiths appears only when a current baab was set before the drawing began, and hands
// that baab on.
//
// The texts are laid out lazily (a LazyItemList): choosing a kitaab with hundreds of baabs lays
// out only the entries on screen; every entry is still drawn, and sets the current baab, at once.
class BabView : public LazyItemList {
    Q_OBJECT
public:
    // Unset (nullopt), none (an empty inner value), or a baab.
    using Chapter = std::optional<std::optional<KalvoraBaabModel>>;

    struct Entry {
        // Empty for the gap that stands in for a kitaab without baabs.
        std::optional<KalvoraBaabModel> baab;
        QString arabicHtml;
        QString countLine;
        QString uzbekHtml;
        int position = 0;
    };

    explicit BabView(QWidget *parent = nullptr);
    ~BabView() override;

    // One drawing: the selected kitaab of state with its shown baabs and hadiths.
    void draw(const VolumeReadingState &state, std::int64_t volumeId);

    const Chapter &chapter() const { return _chapter; }
    const KitaabModel &kitaab() const { return _kitaab; }
    const QList<Entry> &entries() const { return _entries; }
    // The introduction as drawn (HTML), empty when the kitaab has none.
    const QString &introductionHtml() const { return _introductionHtml; }
    bool directBoxShown() const { return _directBoxShown; }
    const QString &directBoxLabel() const { return _directLabel; }
    // Where entry i and the direct box lie, in viewport coordinates.
    QRect entryRect(int i);
    QRect directBoxRect();

    // The taps.
    void openEntry(int i);
    void openDirectHadiths();

    // Texts of a baab entry, for a kitaab's hadiths of that baab.
    static QString arabicTitleHtml(const QString &arTitle);
    static QString countLine(const KalvoraBaabModel &baab, const QList<HadithModel> &hadiths);
    static QString directLabel(const QList<HadithModel> &direct);

protected:
    void paintBackground(QPainter &painter, const QRect &rect) override;

private:
    friend class BabItems;
    void applyDesignSize();

    std::unique_ptr<BabItems> _items;
    Chapter _chapter;
    KitaabModel _kitaab;
    QList<KalvoraBaabModel> _baabs;
    QList<HadithModel> _kitaabHadiths;
    QList<HadithModel> _directHadiths;
    std::optional<QString> _highlight;
    std::int64_t _volumeId = 0;
    QString _introductionHtml;
    bool _directBoxShown = false;
    // The current baab at the drawing that showed the direct box.
    std::optional<KalvoraBaabModel> _directBaab;
    QString _directLabel;
    QList<Entry> _entries;
    bool _drawn = false;
    // Titles as shown, by their stored text, for the interface script they were made in.
    QString _titlesScript;
    QHash<QString, QString> _arabicTitles;
    QHash<QString, QString> _uzbekTitles;
};
