#include "ui/screens/muqaddima/book_muqaddima_screen.h"

BookMuqaddimaScreen::BookMuqaddimaScreen(QWidget *parent) : QWidget(parent) {}

BookMuqaddimaScreen::~BookMuqaddimaScreen() = default;
