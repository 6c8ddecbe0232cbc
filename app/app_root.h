#pragma once

#include <QWidget>

#include <memory>

class BlocRegistry;
class MyApp;
class WindowServiceHandle;

namespace dusar::engine {
class WindowService;
}

// The outer layers of the interface: the long-lived state machines, the keyboard listener for
// F11 and MyApp.
class AppRoot : public QWidget {
    Q_OBJECT
public:
    explicit AppRoot(dusar::engine::WindowService *windowService, QWidget *parent = nullptr);
    ~AppRoot() override;

    BlocRegistry &blocs() { return *_blocs; }
    MyApp *app() const { return _app; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    std::unique_ptr<BlocRegistry> _blocs;
    dusar::engine::WindowService *_windowService;
    MyApp *_app = nullptr;
};

// Lists the long-lived state machines, in the root's order, in registry.
void provideLongLivedBlocs(BlocRegistry &registry);
