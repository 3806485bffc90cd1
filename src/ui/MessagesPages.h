#pragma once

#include <QTabWidget>

#include <array>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

namespace zentravo {

class Engine;
class MessageEditor;
class PmSettingsPage;
struct Config;

// The Messages tab: "Timed Messages", "Welcome Message", "Rules", "Reasons"
// and "PM Settings". The three lists share one multi-line editor, which
// moves to the list page shown; what it holds is the message editor's.
class MessagesPages : public QTabWidget {
    Q_OBJECT
public:
    enum SubPage { TimedMessagesPage, WelcomePage, RulesPage, ReasonsPage, PmSettingsSubPage };

    explicit MessagesPages(Engine& engine, QWidget* parent = nullptr);

    QPlainTextEdit* textEditor() const { return text_; }
    QCheckBox* timedMessagesSwitch() const { return useTimed_; }
    QLineEdit* delayBox() const { return delay_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* listPage(SubPage page, QWidget* header);
    QWidget* timedHeader();
    void openSubPage(int index);
    void delayTyped(const QString& text);

    MessageEditor& editor_;
    const Config& config_;
    QPlainTextEdit* text_ = nullptr;
    QCheckBox* useTimed_ = nullptr;
    QLineEdit* delay_ = nullptr;
    PmSettingsPage* pmSettings_ = nullptr;
    std::array<QVBoxLayout*, 5> editorPlaces_{}; // where the shared editor goes, by sub-page
    QVBoxLayout* editorPlace_ = nullptr;         // where it is now
};

} // namespace zentravo
