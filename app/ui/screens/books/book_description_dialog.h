#pragma once

#include "data/models/book_payload.h"
#include "ui/widgets/dialog_route.h"

class QAbstractButton;
class QLabel;
class QScrollArea;

// A volume's whole description: its title in orange with a close button, then the text.
class BookDescriptionDialog : public DialogRoute {
    Q_OBJECT
public:
    explicit BookDescriptionDialog(BookPayload payload, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return _title; }
    QLabel *descriptionLabel() const { return _description; }
    // The description scrolls when it is longer than the window leaves room for.
    QScrollArea *descriptionScroll() const { return _scroll; }
    QAbstractButton *closeButton() const { return _close; }

protected:
    QSize panelSizeHint() const override;
    void restyle() override;

private:
    void retranslate();

    BookPayload _payload;
    QLabel *_title;
    QLabel *_description;
    QScrollArea *_scroll;
    QAbstractButton *_close;
    QWidget *_gap;
};
