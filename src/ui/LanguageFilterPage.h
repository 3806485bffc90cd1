#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

namespace zentravo {

class LanguageFilterEditor;
struct Config;

// Chat -> "Language Filter": the bad-word list (one entry per line), the
// filter's switch and the "Warns:" box. What it holds is the editor's; the
// page only shows it and passes the operator's changes on.
class LanguageFilterPage : public QWidget {
    Q_OBJECT
public:
    LanguageFilterPage(LanguageFilterEditor& editor, const Config& config, QWidget* parent = nullptr);

    QPlainTextEdit* listBox() const { return list_; }
    QCheckBox* filterSwitch() const { return enabled_; }
    QLineEdit* warnsBox() const { return warns_; }

    // Shows the stored list, switch and limit.
    void reload();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LanguageFilterEditor& editor_;
    const Config& config_;
    QPlainTextEdit* list_ = nullptr;
    QCheckBox* enabled_ = nullptr;
    QLineEdit* warns_ = nullptr;
};

} // namespace zentravo
