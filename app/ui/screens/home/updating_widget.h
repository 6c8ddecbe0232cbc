#pragma once

#include <QWidget>

#include <memory>

class AppButton;
class UpdaterBloc;
class UpdaterDatasource;

// The update notice under the About entry: it runs one update check when it is made and shows
// the "Dasturni yangilash" button only when the published version is newer; the button opens
// the site's "download" page in the browser.
class UpdatingWidget : public QWidget {
    Q_OBJECT
public:
    // With the version document of the publisher's site.
    explicit UpdatingWidget(QWidget *parent = nullptr);
    explicit UpdatingWidget(std::shared_ptr<UpdaterDatasource> datasource,
                            QWidget *parent = nullptr);
    ~UpdatingWidget() override;

    UpdaterBloc *bloc() const { return _bloc; }
    AppButton *button() const { return _button; }
    // The page the button opens: the site address followed by "download".
    static QUrl downloadPage();

private:
    void _render();
    void _restyle();

    UpdaterBloc *_bloc;
    AppButton *_button;
};
