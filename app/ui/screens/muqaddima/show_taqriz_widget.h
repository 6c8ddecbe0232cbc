#pragma once

#include "ui/screens/muqaddima/introduction_page.h"

class QLabel;
class QPushButton;
class TaqrizBloc;

// The reviews of the edition on the home page: the back button and the heading above the
// review list and the selected review's title and text. Drawn from TaqrizBloc; every drawing
// anew (creation, a new selection, a theme or script change) reads the reviews again.
class ShowTaqrizWidget : public IntroductionPage {
    Q_OBJECT
public:
    explicit ShowTaqrizWidget(QWidget *parent = nullptr);

    // Selects review index and shows it from the top, as a tap on it does.
    void selectReview(int index) { selectEntry(index); }

    // Draws anew: renders and sends GetTaqrizEvent once the current event is done.
    void redraw() override;

    QPushButton *backButton() const { return _backButton; }
    QLabel *heading() const { return _heading; }

protected:
    void render() override;

private:
    TaqrizBloc *_bloc;
    QPushButton *_backButton;
    QLabel *_heading;
};
