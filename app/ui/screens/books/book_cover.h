#pragma once

#include "utils/network/cancel_token.h"

#include <QImage>
#include <QWidget>

#include <QCoro/QCoroTask>

class CircularProgress;

// A tile's cover: the picture at an address, from the cover cache when it is kept there, else
// fetched over HTTP with a spinner meanwhile. A picture that cannot be had leaves a plain
// placeholder with a closed-book sign.
class BookCover : public QWidget {
    Q_OBJECT
public:
    enum class Status { loading, shown, placeholder };

    explicit BookCover(const QString &url, QWidget *parent = nullptr);
    // A picture still waiting or on its way is no longer fetched for this cover.
    ~BookCover() override;

    Status status() const { return _status; }
    CircularProgress *spinner() const { return _spinner; }

Q_SIGNALS:
    void statusChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> _load();
    void _setStatus(Status status);

    QString _url;
    CancelToken _cancel;
    QImage _image;
    Status _status = Status::loading;
    CircularProgress *_spinner;
};
