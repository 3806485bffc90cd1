#pragma once

#include <QWidget>

class QFormLayout;
class QLabel;

namespace zentravo {

class Engine;

// The "Status" page: the server log, and beside it the figures an operator
// looks for first (server, map, playlist, players, admins, whether the server
// and the log host answer, the last log line, the queue, the uptime).
class StatusPage : public QWidget {
    Q_OBJECT
public:
    explicit StatusPage(Engine& engine, QWidget* parent = nullptr);

    // Run every second.
    void refresh();
    // Every figure as shown, "Label: value", in order.
    QStringList shownTexts() const;

private:
    Engine& engine_;
    QFormLayout* figures_;
    QList<std::pair<QLabel*, QLabel*>> rows_;
};

} // namespace zentravo
