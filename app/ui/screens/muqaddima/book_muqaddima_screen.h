#pragma once

#include "ui/screens/muqaddima/introduction_page.h"

class BookMuqaddimaBloc;
class LanguageSwitch;
class QLabel;
class QPushButton;

// The open volume's own introduction, pushed from the books-and-chapters screen: a top bar with
// the back arrow, the title and the script switch above the section list and the selected
// section's text. Every drawing anew (creation, a new selection, a theme or script change)
// reads the introduction of whichever volume is open at that moment.
class BookMuqaddimaScreen : public IntroductionPage {
    Q_OBJECT
public:
    explicit BookMuqaddimaScreen(QWidget *parent = nullptr);
    ~BookMuqaddimaScreen() override;

    // Selects section index, as a tap on it does.
    void selectSection(int index) { selectEntry(index); }
    // Renders and sends GetBookMuqaddimaEvent.
    void redraw() override;

    // The body's message is an error or says that the volume has no introduction.
    QPushButton *backButton() const { return _backButton; }
    QLabel *title() const { return _title; }
    LanguageSwitch *languageSwitch() const { return _languageSwitch; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void render() override;

private:
    BookMuqaddimaBloc *_bloc;
    QWidget *_topBar;
    QPushButton *_backButton;
    QLabel *_title;
    LanguageSwitch *_languageSwitch;
    QWidget *_gap;
    QWidget *_body;
};
