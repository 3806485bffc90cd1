// Chat lines as the program is wired: the parser, the chat view with its
// colours, the chat archive file and Logs/Chat.rtf, and what a listener
// registered after them (as the command dispatcher and the filter are) hears.

#include "core/LogListener.h"
#include "engine/EngineParts.h"
#include "logs/ChatArchive.h"
#include "logs/ChatRtf.h"
#include "VirtualClock.h"

#include "WiredParts.h"

#include <QTest>

using namespace zentravo;
using namespace zentravo::test;

namespace {

// Placed before the message text in each say line. The "blank before the mark" row shows that a
// line without it keeps the space before the message.
const QString Mark = QString(QChar(0x15));

// Registered after the wired listeners, it records "name: message" for every chat handed on, so
// tests can count how often a line reaches later listeners.
struct ChatHeard final : LogListener {
    QStringList heard;
    void chatReceived(const ChatMessage& chat) override { heard << chat.name + QStringLiteral(": ") + chat.message; }
};

struct Fixture : WiredParts {
    ChatHeard later;

    Fixture()
    {
        // With index 12 the times come out as UTC: stamp 100 is shown as 00:01:40, and 1765432109
        // as 05:48:29.
        parts.config.GmtIndex = 12;
        parts.config.ChatFormat = QStringLiteral("HH:mm:ss");
        parts.config.MaxClients = 18;
        parts.slots.setMaxClients(18);
        parts.groups.load({"Admin;Member", ";BAN", ";RULES", "", "", "", "", "", "", "", "", "2", "BAN;RULES"});
        parts.parser.addListener(&later);
        parts.parser.handleBatch({}); // the history
    }
    QStringList view() const
    {
        QStringList texts;
        for (const LogLine& line : const_cast<EngineParts&>(parts).log.chatView().lines())
            texts << line.text();
        return texts;
    }
    QString chatRtf() const { return home.logsPath() + QStringLiteral("/Chat.rtf"); }
    QByteArray archive() const { return readAll(home.logsPath() + QStringLiteral("/ChatArchive.txt")); }
    // Builds the expected archive bytes, each line prefixed with the log's stamp, converted to
    // Latin-1 and ended with CR LF.
    QByteArray archived(const QStringList& lines) const
    {
        QByteArray bytes;
        for (const QString& line : lines)
            bytes += (const_cast<EngineParts&>(parts).log.stamp() + line).toLatin1() + "\r\n";
        return bytes;
    }
};

// Flattens each segment into text, colour and bold, so whole lines compare in one QCOMPARE.
QList<std::tuple<QString, int, bool>> segmentsOf(const LogLine& line)
{
    QList<std::tuple<QString, int, bool>> all;
    for (const LogSegment& s : line.segments)
        all.append({s.text, s.colour, s.bold});
    return all;
}

} // namespace

class TestChatArchive : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void chatIsShownArchivedAndHandedOnOnce_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("shown");
        // Every shown line starts with the ten characters "HH:mm:ss: ", so shown.mid(10) is what
        // listeners and the archive receive.
        QTest::newRow("say") << "1765432109 say;8326146;1;Rook;" + Mark + "hello all" << "05:48:29: Rook: hello all";
        // A semicolon after the mark belongs to the message and does not split the line.
        QTest::newRow("team chat holding ;") << "1765432112 sayteam;56089378;2;big bad wolf;" + Mark + "cover me; going B"
                                              << "05:48:32: big bad wolf: cover me; going B";
        // The bracketed clan tag is removed from the name shown.
        QTest::newRow("command, clan tag") << "1765432114 say;69406003;3;[TAG]Marauder;" + Mark + "!rules now"
                                           << "05:48:34: Marauder: !rules now";
        QTest::newRow("blank before the mark") << "1765432114 say;69406003;3;Joe; !rules" << "05:48:34: Joe:  !rules";
    }
    // Delivered twice in one batch and again in the next: shown, archived,
    // saved and handed on once.
    void chatIsShownArchivedAndHandedOnOnce()
    {
        QFETCH(QString, line);
        QFETCH(QString, shown);
        Fixture f;
        // The same line delivered twice in one batch must still produce a single entry.
        f.parts.parser.handleBatch({line, line});
        QVERIFY(!QFile::exists(f.chatRtf())); // written on the next schedule tick
        f.parts.registry.scheduleTick();
        QVERIFY(QFile::exists(f.chatRtf()));
        QVERIFY(QFile::remove(f.chatRtf()));
        // The file was removed, so it reappearing would mean the repeated line counted as new.
        f.parts.parser.handleBatch({line});
        f.parts.registry.scheduleTick();
        QCOMPARE(f.view(), QStringList{shown});
        QCOMPARE(f.later.heard, QStringList{shown.mid(10)});
        QCOMPARE(f.archive(), f.archived({shown.mid(10)}));
        QVERIFY(!QFile::exists(f.chatRtf())); // nothing new: not saved again
    }

    // The log repeats a chat line after other lines: the view shows it once,
    // and nothing after the view acts on it again.
    void chatRepeatedAfterOtherLinesIsHandledOnce()
    {
        Fixture f;
        const QString hello = "1765432109 say;8326146;1;Rook;" + Mark + "!kick Wolf";
        const QString other = "1765432110 say;56089378;2;Wolf;" + Mark + "no";
        // "hello" comes back after "other" within the batch and again in the next batch together
        // with "other"; each chat line is still shown, heard and archived once.
        f.parts.parser.handleBatch({hello, other, hello, "1765432111 J;3;3;Joe"});
        f.parts.parser.handleBatch({other, hello});
        QCOMPARE(f.view(), (QStringList{"05:48:29: Rook: !kick Wolf", "05:48:30: Wolf: no"}));
        QCOMPARE(f.later.heard, (QStringList{"Rook: !kick Wolf", "Wolf: no"}));
        QCOMPARE(f.archive(), f.archived({"Rook: !kick Wolf", "Wolf: no"}));
    }

    void chatColours()
    {
        Fixture f;
        // Slot 1 matches the "111;1" of Boss's line, so his name takes the Admin colour, while
        // Member, the default group, stays black.
        f.parts.slots[1].Guid = QStringLiteral("111");
        f.parts.slots[1].Group = QStringLiteral("Admin");
        f.parts.slots[2].Guid = QStringLiteral("222");
        f.parts.slots[2].Group = QStringLiteral("Member"); // the default group
        f.parts.parser.handleBatch({"100 say;111;1;Boss;" + Mark + "!kick Joe now", "101 say;222;2;Joe;" + Mark + "hi <b>",
                                    "102 say;333;3;Guest;" + Mark + "!rules"});
        const auto& lines = f.parts.log.chatView().lines();
        QCOMPARE(lines.size(), 3);
        using S = QList<std::tuple<QString, int, bool>>;
        // A leading "!" word is coloured red as a command, and the rest of the message stays
        // black.
        QCOMPARE(segmentsOf(lines[0]), (S{{"00:01:40: ", colour::Black, true},
                                          {"Boss: ", colour::Blue, true}, // an administrator
                                          {"!kick", colour::Red, false},
                                          {" Joe now", colour::Black, false}}));
        QCOMPARE(segmentsOf(lines[1]), (S{{"00:01:41: ", colour::Black, true},
                                          {"Joe: ", colour::Black, true},
                                          {"hi <b>", colour::Black, false}})); // literal text
        QCOMPARE(segmentsOf(lines[2]), (S{{"00:01:42: ", colour::Black, true},
                                          {"Guest: ", colour::Black, true}, // not online
                                          {"!rules", colour::Red, false}}));
    }

    // The view keeps its newest lines within its limit, and Logs/Chat.rtf
    // holds what the view holds, colours included; a start-up reads it back.
    void viewIsTrimmedSavedAndRestored()
    {
        Fixture f;
        // With a limit of 2 applied, "one" is dropped and the two newest lines remain.
        f.parts.config.ChatTime = 2;
        f.parts.log.applyLimits();
        f.parts.slots[1].Guid = QStringLiteral("111");
        f.parts.slots[1].Group = QStringLiteral("Admin");
        f.parts.parser.handleBatch({"100 say;111;1;Boss;" + Mark + "one", "101 say;111;1;Boss;" + Mark + "two",
                                    "102 say;111;1;Boss;" + Mark + "!three x"});
        QCOMPARE(f.view(), (QStringList{"00:01:41: Boss: two", "00:01:42: Boss: !three x"}));
        // Shutting down writes Chat.rtf, and loading it back must give the same segments line by
        // line.
        f.parts.registry.shuttingDown();
        const QList<LogLine> saved = rtf::load(f.chatRtf());
        QCOMPARE(saved.size(), 2);
        for (int i = 0; i < 2; ++i)
            QCOMPARE(segmentsOf(saved[i]), segmentsOf(f.parts.log.chatView().lines()[i]));

        Fixture again;
        QFile::copy(f.chatRtf(), again.chatRtf());
        // A second set of parts with the copied file restores the same view on start-up.
        again.parts.registry.started();
        QCOMPARE(again.view(), f.view());
    }

    void failedSaveIsReported()
    {
        Fixture f;
        // A folder named Chat.rtf makes the save fail. The chat still shows, the failure is
        // logged, and saveView returns false.
        QVERIFY(QDir(f.home.logsPath()).mkdir(QStringLiteral("Chat.rtf"))); // a folder where the file goes
        f.parts.parser.handleBatch({"100 say;1;1;A;" + Mark + "hi"});
        f.parts.registry.scheduleTick();
        QCOMPARE(f.view(), QStringList{"00:01:40: A: hi"});
        const QByteArray log = f.home.serverLog();
        QVERIFY2(log.contains("] Unable to save the chat log: "), log.constData());
        QVERIFY(!ChatArchive::saveView(f.parts.log));
    }
};

QTEST_GUILESS_MAIN(TestChatArchive)
#include "tst_chatarchive.moc"
