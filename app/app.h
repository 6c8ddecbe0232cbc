#pragma once

#include <QWidget>

#include <QCoro/QCoroTask>

class Navigator;

// The application root: scaling, the theme, the navigator with its routes.
class MyApp : public QWidget {
    Q_OBJECT
public:
    explicit MyApp(QWidget *parent = nullptr);
    ~MyApp() override;

    Navigator *navigator() const { return _navigator; }

    // Reads "theme" (missing counts as 0) and applies it; also writes it back.
    QCoro::Task<> didChangeDependencies();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void themeListener();
    void applyTheme();

    Navigator *_navigator = nullptr;
    bool _firstThemeApplied = false;
};
