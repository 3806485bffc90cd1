#pragma once

#include <QTextEdit>

class QTextCursor;

namespace zentravo {

class LogView;
struct LogLine;

// Inserts one line's segments at the cursor: colours, bold, literal text.
void insertLogLine(QTextCursor& cursor, const LogLine& line);

// Shows one of the engine's log views: coloured, bold where asked, and
// always the literal text (a player's name is never read as markup).
class LogViewWidget : public QTextEdit {
    Q_OBJECT
public:
    explicit LogViewWidget(LogView& view, QWidget* parent = nullptr);

private:
    void appendLine(const LogLine& line);
    void rebuild();

    LogView& view_;
};

} // namespace zentravo
