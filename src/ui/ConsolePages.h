#pragma once

#include <QWidget>

#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace zentravo {

class Engine;
class LogViewWidget;
class OperatorConsole;

// The in-game chat with the say line under it: Enter or "Say" says the line
// in game.
class ChatPage : public QWidget {
    Q_OBJECT
public:
    explicit ChatPage(Engine& engine, QWidget* parent = nullptr);
    ~ChatPage() override;

    LogViewWidget* view() const { return view_; }
    QLineEdit* sayLine() const { return line_; }
    QPushButton* sayButton() const { return button_; }

private:
    void say();

    std::unique_ptr<OperatorConsole> console_;
    LogViewWidget* view_ = nullptr;
    QLineEdit* line_ = nullptr;
    QPushButton* button_ = nullptr;
};

// The RCON console in a fixed-width font with the command line under it:
// Enter or "Send" sends the command ahead of waiting lines; "rules" sends
// the rules; Up and Down bring back earlier commands. The player-list
// requests can be left out of the view.
class ConsolePage : public QWidget {
    Q_OBJECT
public:
    explicit ConsolePage(Engine& engine, QWidget* parent = nullptr);
    ~ConsolePage() override;

    LogViewWidget* view() const { return view_; }
    QLineEdit* commandLine() const { return line_; }
    QPushButton* sendButton() const { return button_; }
    QCheckBox* hidePollsBox() const { return hidePolls_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void send();

    std::unique_ptr<OperatorConsole> console_;
    LogViewWidget* view_ = nullptr;
    QLineEdit* line_ = nullptr;
    QPushButton* button_ = nullptr;
    QCheckBox* hidePolls_ = nullptr;
    QStringList history_;     // commands sent, oldest first
    qsizetype historyAt_ = 0; // the entry shown; history_.size() = the line being typed
};

} // namespace zentravo
