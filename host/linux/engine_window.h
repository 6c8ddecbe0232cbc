#pragma once

#include "engine/embedder.h"

#include <QWidget>

#include <memory>

// The host's top-level window with the engine's view as its content.
class EngineWindow : public QWidget {
    Q_OBJECT
public:
    explicit EngineWindow(dusar::embedder::ProjectLayout layout);
    ~EngineWindow() override;

    // Creates the engine and its view at origin with size (logical pixels). False on failure.
    bool create(const QString &title, QPoint origin, QSize size);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *content() const;

    dusar::embedder::ProjectLayout _layout;
    std::unique_ptr<dusar::embedder::ViewController> _controller;
};
