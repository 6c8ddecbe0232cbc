#pragma once

#include "ui/widgets/dialog_route.h"

#include <functional>

class QAbstractButton;
class QLabel;
class SvgIcon;

// A yes/no question. "Ha" closes the dialog and then runs onConfirm (which may open another
// dialog or navigate); "Йўқ" only closes it. The question is shown through t, so it may be
// written in either script and holds line breaks as given.
class ConfirmDialog : public DialogRoute {
    Q_OBJECT
public:
    // iconAsset: an SVG asset shown in a red circle above the question; empty for none.
    ConfirmDialog(const QString &message, std::function<void()> onConfirm,
                  const QString &iconAsset = {}, QWidget *parent = nullptr);

    QString message() const { return _message; }
    QString iconAsset() const { return _iconAsset; }
    // A smaller line under the question saying what the answer "Ha" does (through t too).
    void setDetail(const QString &detail);
    QString detail() const { return _detail; }
    QLabel *detailLabel() const { return _detailLabel; }

    // The answers, as taps on the two buttons give them.
    void confirm();
    void decline();

    QAbstractButton *yesButton() const;
    QAbstractButton *noButton() const;
    QLabel *messageLabel() const { return _messageLabel; }
    // The red circle with the picture; nullptr without an icon.
    QWidget *iconBadge() const { return _badge; }

protected:
    void restyle() override;

private:
    void retranslate();

    QString _message;
    QString _iconAsset;
    std::function<void()> _onConfirm;
    QWidget *_badge = nullptr;
    SvgIcon *_icon = nullptr;
    QWidget *_iconGap = nullptr;
    QLabel *_messageLabel;
    QString _detail;
    QLabel *_detailLabel = nullptr;
    QWidget *_buttonGap;
    class ConfirmChoiceButton *_yes;
    class ConfirmChoiceButton *_no;
    QWidget *_between;
};
