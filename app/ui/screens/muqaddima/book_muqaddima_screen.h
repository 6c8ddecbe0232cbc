#pragma once

#include <QWidget>

// The open volume's own introduction, pushed from the books-and-chapters screen: a top bar with
// the back arrow, the title and the script switch above the section list and the selected
// section's text.
class BookMuqaddimaScreen : public QWidget {
    Q_OBJECT
public:
    explicit BookMuqaddimaScreen(QWidget *parent = nullptr);
    ~BookMuqaddimaScreen() override;
};
