#pragma once

#include "data/models/collections.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

class QPushButton;

// The row of the three collections above the bookmarks: the chosen one filled orange. A tap
// chooses, redraws, and then hands the chosen collection's volume id to the callback.
class BookSelection : public QWidget {
    Q_OBJECT
public:
    using OnSelected = std::function<void(std::int64_t volumeId)>;
    // The volume ids of the collections, in the order of the choices.
    static constexpr std::array<std::int64_t, kCollectionCount> kVolumeIds = collectionIds();

    explicit BookSelection(OnSelected onSelected, QWidget *parent = nullptr);

    int selected() const { return _selected; }
    QPushButton *choice(int position) const { return _choices[size_t(position)]; }
    void select(int position);

private:
    void restyle();
    void retranslate();

    OnSelected _onSelected;
    int _selected = 0;
    std::array<QPushButton *, kCollectionCount> _choices{};
};
