#pragma once

#include <QTextEdit>

#include <deque>

class QTextCursor;

namespace zentravo {

class LogView;
struct LogLine;

// Inserts one line's segments at the cursor: colours, bold, the game's colour
// codes as colours, and otherwise the literal text.
void insertLogLine(QTextCursor& cursor, const LogLine& line);

// Shows one of the engine's log views: coloured, bold where asked, and
// always the literal text (a player's name is never read as markup). It
// follows the end while the operator has not scrolled away from it.
class LogViewWidget : public QTextEdit {
    Q_OBJECT
public:
    explicit LogViewWidget(LogView& view, QWidget* parent = nullptr);

    // The console's form: a fixed-width font.
    void setFixedPitch(bool on);
    // Leaves out the player-list requests ("]teamstatus") and their replies.
    void setStatusPollsHidden(bool hidden);
    bool statusPollsHidden() const { return hidePolls_; }

private:
    void appendLine(const LogLine& line);
    void removeTop(int count);
    void rebuild();
    // Whether the line is shown; follows the request / reply sequence.
    bool shows(const LogLine& line);
    // Adds the line at the end; the number of text blocks it took.
    int insertAtEnd(const LogLine& line);

    LogView& view_;
    bool hidePolls_ = false;
    bool inPoll_ = false;        // the last command line was a player-list request
    int bannerBlocks_ = 0;
    int shownBlocks_ = 0;        // every text block in the document, the banner's included
    std::deque<int> lineBlocks_; // per line of the view: the blocks it takes (0 when hidden)
};

} // namespace zentravo
