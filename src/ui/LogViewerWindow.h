#pragma once

#include <QMainWindow>

#include <memory>

class QCheckBox;
class QLineEdit;
class QTextEdit;

namespace zentravo {

class Clock;
class Timer;

// A window showing one log file read-only, titled by the file; "Update"
// reloads it. The saved chat view is shown as the chat was (colours, bold),
// text logs as text. A search box finds text (wrapping at the end); "Follow"
// re-reads a text file that grew and keeps its end in view.
class LogViewerWindow : public QMainWindow {
    Q_OBJECT
public:
    // Files grow without limit; only their newest part is shown.
    static constexpr qint64 MaxShownBytes = 4 * 1024 * 1024;
    // How often a followed file is looked at.
    static constexpr int FollowMs = 2000;

    explicit LogViewerWindow(Clock& clock, QWidget* parent = nullptr);
    ~LogViewerWindow() override;

    void open(const QString& path);
    void reload();
    const QString& path() const { return path_; }
    QString text() const;
    QTextEdit* view() const { return view_; }
    QLineEdit* searchBox() const { return search_; }
    QCheckBox* followBox() const { return follow_; }

    // Selects the next place the text occurs after the cursor, wrapping once;
    // false when it occurs nowhere.
    bool findNext(const QString& text);
    // Follow: re-read when the file changed, and keep the end in view.
    void setFollowing(bool on);
    bool atEnd() const;

    // The newest part of a file as text (Windows-1252), empty when missing.
    static QString readTail(const QString& path, qint64 maxBytes = MaxShownBytes);

private:
    void showChatDocument();
    void checkGrowth();
    void scrollToEnd();

    QTextEdit* view_;
    QLineEdit* search_;
    QCheckBox* follow_;
    QString path_;
    qint64 shownSize_ = -1;
    std::unique_ptr<Timer> followTimer_;
};

} // namespace zentravo
