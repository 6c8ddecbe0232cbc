#pragma once

#include "engine/engine_export.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace dusar::engine {

// The widget an engine draws into. The application sets its root element into it.
class DUSAR_ENGINE_API EngineView : public QWidget {
    Q_OBJECT
public:
    explicit EngineView(QWidget *parent = nullptr);

    // Replaces the application's root element; the view takes ownership.
    void setRoot(QWidget *root);
    QWidget *root() const { return _root; }

Q_SIGNALS:
    void rootChanged();
    void painted();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QWidget> _root;
};

} // namespace dusar::engine
