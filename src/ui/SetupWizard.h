#pragma once

#include "setup/ServerCheck.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace zentravo {

class Clock;
class Engine;
class Prompts;

// The server connection dialog: the operator's five values, proven against
// the server and its game log by ServerCheck before they are saved. Its main
// button reads "Save" (idle), "Cancel" (checks running), "Continue" (saved).
class SetupWizard : public QDialog {
    Q_OBJECT
public:
    enum class Mode { FirstRun, Normal };

    SetupWizard(Clock& clock, Prompts& prompts, const QString& settingsPath, Mode mode, QWidget* parent = nullptr);
    ~SetupWizard() override;

    // The main window's "Server Settings...": modal; after "Continue" the
    // engine reloads its settings, database, player list and server
    // variables. True when new settings were saved.
    static bool openFromMenu(Engine& engine, QWidget* parent);

    ServerCheck& check() { return check_; }
    QPushButton* mainButton() const { return mainButton_; }
    // The progress view's lines, as shown.
    QStringList progressLines() const;

protected:
    void done(int result) override;

private:
    void mainButtonClicked();
    void setRunning(bool running);
    void addProgress(const QString& line, CheckTone tone);
    ServerEntry enteredValues() const;

    Prompts& prompts_;
    ServerCheck check_;
    QLineEdit* name_ = nullptr;
    QLineEdit* address_ = nullptr;
    QLineEdit* port_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLineEdit* url_ = nullptr;
    QPushButton* mainButton_ = nullptr;
    QTextEdit* progress_ = nullptr;
    bool busyCursor_ = false;
};

} // namespace zentravo
