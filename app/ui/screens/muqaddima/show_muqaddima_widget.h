#pragma once

#include "ui/screens/muqaddima/introduction_page.h"

class MuqaddimaBloc;
class QLabel;
class QPushButton;

// The edition's introduction on the home page: the header row with the "Taqrizlar" button
// above the section list and the selected section's text. Drawn from MuqaddimaBloc; every
// drawing anew (creation, a new selection, a theme or script change) reads the introduction
// again.
class ShowMuqaddimaWidget : public IntroductionPage {
    Q_OBJECT
public:
    explicit ShowMuqaddimaWidget(QWidget *parent = nullptr);

    // Selects section index and shows its text from the top, as a tap on it does.
    void selectSection(int index) { selectEntry(index); }

    // Draws anew: renders and sends GetMuqaddimaEvent once the current event is done.
    void redraw() override;

    QLabel *heading() const { return _heading; }
    QPushButton *taqrizButton() const { return _taqrizButton; }

protected:
    void render() override;

private:
    MuqaddimaBloc *_bloc;
    QLabel *_heading;
    QPushButton *_taqrizButton;
};
