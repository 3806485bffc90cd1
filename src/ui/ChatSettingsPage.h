#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;

namespace zentravo {

class ChatTimeEditor;
struct Config;

// Chat -> Settings: the time zone and the time format of the chat view. The
// widgets only show the running values and forward the operator's choices.
class ChatSettingsPage : public QWidget {
    Q_OBJECT
public:
    ChatSettingsPage(ChatTimeEditor& editor, const Config& config, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showSettings();
    void showExample();

    ChatTimeEditor& editor_;
    const Config& config_;
    QComboBox* zone_;
    QLineEdit* format_;
    QLabel* example_;
};

} // namespace zentravo
