#pragma once

#include <QMainWindow>

class QTextEdit;

namespace zentravo {

// The one "Log" window: shows a log file read-only; "Update" reloads it. The
// saved chat view is shown as the chat was (colours, bold), text logs as text.
class LogViewerWindow : public QMainWindow {
    Q_OBJECT
public:
    // Files grow without limit; only their newest part is shown.
    static constexpr qint64 MaxShownBytes = 4 * 1024 * 1024;

    explicit LogViewerWindow(QWidget* parent = nullptr);

    void open(const QString& path);
    void reload();
    const QString& path() const { return path_; }
    QString text() const;
    QTextEdit* view() const { return view_; }

    // The newest part of a file as text (Windows-1252), empty when missing.
    static QString readTail(const QString& path, qint64 maxBytes = MaxShownBytes);

private:
    void showChatDocument();

    QTextEdit* view_;
    QString path_;
};

} // namespace zentravo
