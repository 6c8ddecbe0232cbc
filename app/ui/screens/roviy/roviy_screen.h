#pragma once

#include "blocs/roviy/hadith_roviy_state.h"
#include "data/models/roviy.h"
#include "ui/widgets/lazy_item_list.h"

#include <QList>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

class HadithRoviyBloc;
class QLabel;
class QLineEdit;
class QTextDocument;
class QVBoxLayout;
class RoundedBox;
class RoviyBloc;

// The narrators page of the home screen: on the left the narrators of the first collection
// (name and the first line of the description) under a search field that filters them by name as
// the reader types, in either script; on the right the chosen narrator's whole description and
// the first collection's hadiths that name the narrator, as the global search's result cards
// (number, the name marked). A card's tap opens the hadith in its baab. Without the first
// collection in the search index the page says that the hadiths need its volume.
class RoviyScreen : public QWidget {
    Q_OBJECT
public:
    // Takes the machines from the registry of the running root.
    explicit RoviyScreen(QWidget *parent = nullptr);
    RoviyScreen(RoviyBloc *roviys, HadithRoviyBloc *hadiths, QWidget *parent = nullptr);
    ~RoviyScreen() override;

    QLineEdit *searchField() const { return _search; }
    LazyItemList *roviyList() const { return _roviyList; }
    LazyItemList *hadithList() const { return _hadithList; }
    // What the right side says instead of (or above) the cards: choose a narrator, the volume is
    // needed, no hadith names the narrator, or how many do.
    QLabel *hadithMessage() const { return _message; }
    QLabel *nameLabel() const { return _name; }
    QLabel *aboutLabel() const { return _about; }

    // The narrators shown now (the filter applied), in the database's order.
    const QList<Roviy> &shown() const { return _shown; }
    std::optional<std::int64_t> chosen() const { return _chosen; }
    // The chosen narrator's hadiths as the cards show them (empty until they are loaded).
    const QList<HiveHadith> &hadiths() const { return _hadiths; }
    // Chooses the narrator at position of shown().
    void choose(int position);
    // Opens the hadith of card position in its baab.
    void openHadith(int position);

Q_SIGNALS:
    // The list of narrators shown changed (loaded, or filtered by a keystroke).
    void shownChanged();
    // The chosen narrator's hadiths arrived (or the page learnt that they cannot be looked for).
    void hadithsShown();

private:
    class RoviyRows;
    class HadithCards;

    void roviysChanged();
    void hadithsChanged();
    void filter(const QString &query);
    void showChosen();
    void restyle();
    void retranslate();

    RoviyBloc *_roviys;
    HadithRoviyBloc *_hadithBloc;
    QList<Roviy> _all;
    QList<Roviy> _shown;
    std::optional<std::int64_t> _chosen;
    std::optional<HadithRoviyLoaded> _loaded;
    QList<HiveHadith> _hadiths;

    RoundedBox *_box;
    QVBoxLayout *_boxLayout;
    QLabel *_title;
    QLineEdit *_search;
    RoundedBox *_listBox;
    LazyItemList *_roviyList;
    std::unique_ptr<RoviyRows> _rows;
    RoundedBox *_detail;
    QVBoxLayout *_detailLayout;
    QLabel *_name;
    QLabel *_about;
    QLabel *_message;
    LazyItemList *_hadithList;
    std::unique_ptr<HadithCards> _cards;
};
