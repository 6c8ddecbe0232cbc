#pragma once

#include <QWidget>

class CircularProgress;
class MuqaddimaBloc;
class MuqaddimaPanes;
class QLabel;
class QPushButton;
class QStackedLayout;

// The edition's introduction on the home page: the header row with the "Taqrizlar" button
// above the section list and the selected section's text. Drawn from MuqaddimaBloc; every
// drawing anew (creation, a new selection, a theme or script change) reads the introduction
// again.
class ShowMuqaddimaWidget : public QWidget {
    Q_OBJECT
public:
    explicit ShowMuqaddimaWidget(QWidget *parent = nullptr);

    int selectedIndex() const { return _selectedIndex; }
    // Selects section index and shows its text from the top, as a tap on it does.
    void selectSection(int index);

    // Draws anew: renders and sends GetMuqaddimaEvent once the current event is done.
    void redraw();

    // What is shown: the centred message (initial text or error), the spinner or the panel.
    QWidget *currentView() const;
    QLabel *message() const { return _message; }
    CircularProgress *spinner() const { return _spinner; }
    QWidget *panel() const { return _panel; }
    QLabel *heading() const { return _heading; }
    QPushButton *taqrizButton() const { return _taqrizButton; }
    MuqaddimaPanes *panes() const { return _panes; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void render();

    MuqaddimaBloc *_bloc;
    QStackedLayout *_stack;
    QLabel *_message;
    CircularProgress *_spinner;
    QWidget *_panel;
    QLabel *_heading;
    QPushButton *_taqrizButton;
    MuqaddimaPanes *_panes;
    int _selectedIndex = 0;
};
