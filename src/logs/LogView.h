#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

namespace zentravo {

// Colours are 0xBBGGRR numbers, as stored and passed around by the program.
namespace colour {
constexpr int Black = 0;
constexpr int Red = 255;
constexpr int Blue = 16711680;
constexpr int Grey = 8421504;
} // namespace colour

struct LogSegment {
    QString text; // literal text, never markup
    int colour = colour::Black;
    bool bold = false;
};

struct LogLine {
    QList<LogSegment> segments;
    // Found by containsText(); lines nobody looks up (the kill feed) are not
    // indexed, which keeps a busy view cheap.
    bool searchable = true;

    static LogLine plain(const QString& text, int colour = colour::Black) { return {{{text, colour, false}}}; }
    QString text() const;
    bool operator==(const LogLine& other) const { return text() == other.text(); }
};

// A view's content as the engine keeps it: lines with colours and a line
// limit. Widgets display it and follow its signals.
class LogView : public QObject {
    Q_OBJECT
public:
    enum class Trim {
        DropRepeats,   // keep the newest lines, drop empty lines and repeats
        OldestFirst,   // drop the oldest lines only
    };

    enum class Lookup {
        ByText, // containsText() answers; every line's text is kept in a hash
        None,   // nobody asks: appending and trimming skip the hash
    };

    LogView(Trim trim, QString banner = {}, Lookup lookup = Lookup::ByText);

    const QList<LogLine>& lines() const { return lines_; }
    // Whether a line with exactly this text is in the view (views built with
    // Lookup::None always answer false).
    bool containsText(const QString& text) const { return texts_.contains(text); }
    const QString& banner() const { return banner_; }
    int limit() const { return limit_; }
    // A trim runs once the view holds more than `limit` lines and keeps the
    // newest `keep` of them (the console keeps one more than its limit).
    void setLimit(int limit) { setLimit(limit, limit); }
    void setLimit(int limit, int keep);

    void append(const LogLine& line);
    // Drops as many of the oldest lines as needed to stay within the limit.
    void trim();
    // Leaves only the banner.
    void clear();
    void replace(QList<LogLine> lines);

Q_SIGNALS:
    void lineAppended(const zentravo::LogLine& line);
    void contentReset();
    // The oldest lines were dropped; the rest is unchanged.
    void removedFromTop(int count);

private:
    Trim trim_;
    QString banner_;
    Lookup lookup_;
    int limit_ = 100;
    int keep_ = 100;
    void index(const LogLine& line, int delta);
    void reindex();

    QList<LogLine> lines_;
    qsizetype clean_ = 0; // leading lines already without empty lines and repeats
    QHash<QString, int> texts_; // line text -> how many lines hold it
};

} // namespace zentravo
