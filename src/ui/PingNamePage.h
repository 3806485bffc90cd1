#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;

namespace zentravo {

class PingNameEditor;
struct Config;

// The ping kicker and name check settings: "Use Ping Kicker", "Max Ping:",
// "Max Warns: ", "Autokick Unknown Soldiers" and "Autokick Xbox Names".
// What each change means is the editor's.
class PingNamePage : public QWidget {
    Q_OBJECT
public:
    PingNamePage(PingNameEditor& editor, const Config& config, QWidget* parent = nullptr);

    // Shows the running values.
    void showSettings();

    QCheckBox* usePingKicker() const { return usePing_; }
    QLineEdit* maxPingBox() const { return maxPing_; }
    QLineEdit* maxWarnsBox() const { return maxWarns_; }
    QCheckBox* autokickUnknown() const { return unknown_; }
    QCheckBox* autokickXbox() const { return xbox_; }

private:
    void maxPingTyped(const QString& text);

    PingNameEditor& editor_;
    const Config& config_;
    QCheckBox* usePing_ = nullptr;
    QLineEdit* maxPing_ = nullptr;
    QLineEdit* maxWarns_ = nullptr;
    QCheckBox* unknown_ = nullptr;
    QCheckBox* xbox_ = nullptr;
};

} // namespace zentravo
