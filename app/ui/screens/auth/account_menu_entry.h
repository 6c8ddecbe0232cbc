#pragma once

#include <QAbstractButton>

// One entry of the account menu: an icon in the menu's text colour and a label, 48 high.
class AccountMenuEntry : public QAbstractButton {
    Q_OBJECT
public:
    AccountMenuEntry(QString iconAsset, QString labelKey, QWidget *parent = nullptr);

    QString iconAsset() const { return _icon; }
    QString labelKey() const { return _key; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QString _icon;
    QString _key;
};
