#pragma once

#include <QWidget>

class BookMuqaddimaBloc;
class CircularProgress;
class LanguageSwitch;
class MuqaddimaPanes;
class QLabel;
class QPushButton;
class QStackedLayout;

// The open volume's own introduction, pushed from the books-and-chapters screen: a top bar with
// the back arrow, the title and the script switch above the section list and the selected
// section's text. Every drawing anew (creation, a new selection, a theme or script change)
// reads the introduction of whichever volume is open at that moment.
class BookMuqaddimaScreen : public QWidget {
    Q_OBJECT
public:
    explicit BookMuqaddimaScreen(QWidget *parent = nullptr);
    ~BookMuqaddimaScreen() override;

    int selectedIndex() const { return _selectedIndex; }
    // Selects section index, as a tap on it does.
    void selectSection(int index);
    // Renders and sends GetBookMuqaddimaEvent.
    void redraw();

    // What the body shows: the centred message (error, or a volume without introduction), the
    // spinner or the panel.
    QWidget *currentView() const;
    QPushButton *backButton() const { return _backButton; }
    QLabel *title() const { return _title; }
    LanguageSwitch *languageSwitch() const { return _languageSwitch; }
    QLabel *message() const { return _message; }
    CircularProgress *spinner() const { return _spinner; }
    QWidget *panel() const { return _panel; }
    MuqaddimaPanes *panes() const { return _panes; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void render();

    BookMuqaddimaBloc *_bloc;
    QWidget *_topBar;
    QPushButton *_backButton;
    QLabel *_title;
    LanguageSwitch *_languageSwitch;
    QWidget *_gap;
    QWidget *_body;
    QStackedLayout *_stack;
    QLabel *_message;
    CircularProgress *_spinner;
    QWidget *_panel;
    MuqaddimaPanes *_panes;
    int _selectedIndex = 0;
};
