#pragma once

#include <QWidget>

#include <array>

class QButtonGroup;

namespace zentravo {

struct Config;
class MessageEditor;

// The Messages tab's "PM Settings" page: for each kind of message "Global"
// or its second option ("Private PM", or "Hide" for the kick announcements).
// Every click stores all twelve choices.
class PmSettingsPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int Rows = 12;

    PmSettingsPage(MessageEditor& editor, const Config& config, QWidget* parent = nullptr);

    // Shows the stored choices.
    void showModes();

private:
    void saveModes();

    MessageEditor& editor_;
    const Config& config_;
    std::array<QButtonGroup*, Rows> choices_{}; // by kind; button id 0 Global, 1 the second option
};

} // namespace zentravo
