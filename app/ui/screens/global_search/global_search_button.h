#pragma once

#include "db/hive/hive_hadith.h"

#include <QList>
#include <QToolButton>

#include <array>

class DownloadedBooksBloc;
class SvgIcon;

// The app bar's search button: shown while the downloaded-books register is loaded, with that
// state's three lists; pressing it opens the global search page over them. Before the register
// has loaded it takes no room; while it reloads or fails it keeps what it showed.
class GlobalSearchButton : public QToolButton {
    Q_OBJECT
public:
    explicit GlobalSearchButton(DownloadedBooksBloc *register_, QWidget *parent = nullptr);

    // The lists the next page opens on.
    const std::array<QList<HiveHadith>, 3> &lists() const { return _lists; }
    void openSearch();

private:
    void stateChanged();
    void restyle();

    DownloadedBooksBloc *_register;
    SvgIcon *_icon;
    bool _loaded = false;
    std::array<QList<HiveHadith>, 3> _lists;
};
