#pragma once

#include <QWidget>

class CircularProgress;
class MuqaddimaPanes;
class QLabel;
class QPushButton;
class QStackedLayout;
class TaqrizBloc;

// The reviews of the edition on the home page: the back button and the heading above the
// review list and the selected review's title and text. Drawn from TaqrizBloc; every drawing
// anew (creation, a new selection, a theme or script change) reads the reviews again.
class ShowTaqrizWidget : public QWidget {
    Q_OBJECT
public:
    explicit ShowTaqrizWidget(QWidget *parent = nullptr);

    int selectedIndex() const { return _selectedIndex; }
    // Selects review index and shows it from the top, as a tap on it does.
    void selectReview(int index);

    // Draws anew: renders and sends GetTaqrizEvent once the current event is done.
    void redraw();

    // What is shown: the centred message (initial text or error), the spinner or the panel.
    QWidget *currentView() const;
    QLabel *message() const { return _message; }
    CircularProgress *spinner() const { return _spinner; }
    QWidget *panel() const { return _panel; }
    QPushButton *backButton() const { return _backButton; }
    QLabel *heading() const { return _heading; }
    MuqaddimaPanes *panes() const { return _panes; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void render();

    TaqrizBloc *_bloc;
    QStackedLayout *_stack;
    QLabel *_message;
    CircularProgress *_spinner;
    QWidget *_panel;
    QPushButton *_backButton;
    QLabel *_heading;
    MuqaddimaPanes *_panes;
    int _selectedIndex = 0;
};
