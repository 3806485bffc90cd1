#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace zentravo {

class WelcomeEditor;
struct Config;

// Messages -> "Welcome Message": the template box, the switch "Welcome
// players to server", "Default" and "Preview". What each does is the editor's.
class WelcomePage : public QWidget {
    Q_OBJECT
public:
    WelcomePage(WelcomeEditor& editor, const Config& config, QWidget* parent = nullptr);

    void showSettings();

    QLineEdit* templateBox() const { return template_; }
    QCheckBox* welcomeSwitch() const { return switch_; }
    QPushButton* defaultButton() const { return default_; }
    QPushButton* previewButton() const { return preview_; }

private:
    WelcomeEditor& editor_;
    const Config& config_;
    QLineEdit* template_ = nullptr;
    QCheckBox* switch_ = nullptr;
    QPushButton* default_ = nullptr;
    QPushButton* preview_ = nullptr;
};

} // namespace zentravo
