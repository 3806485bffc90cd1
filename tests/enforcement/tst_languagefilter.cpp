// The language filter on the wired parts: chat lines through the log parser,
// every queued line in order with its kind and the player it is bound to,
// every server-log line, and the ban stored in the player database.

#include "QueuedLines.h"
#include "enforcement/LanguageFilter.h"

#include "permissions/GroupAssignment.h"

#include "ChatFixture.h"

#include <QTest>

using namespace zentravo;
using namespace zentravo::test;

namespace {

const QByteArray Public = "0;0;0;0;0;0;0;0;0;0;0;0";
const QByteArray PrivateAndHidden = "0;0;1;1;0;0;0;0;0;0;0;0";
const QByteArray Words = "idiot%k|moron%t|noob%b|cheater";

// One chat line: who says what (seat's slot and GUID as written).
struct Said {
    Seat by;
    QString message;
    QString slotText = {}; // empty: the seat's slot
};
using Batch = QList<Said>;
using Batches = QList<Batch>;

struct Filtered : ChatFixture {

    Filtered(const QByteArray& list, int warns, const QByteArray& modes = Public, bool on = true)
    {
        home.setLine("Lang Filter", "Lang Filter = " + QByteArray(on ? "1" : "0"));
        home.setLine("Lang Warn", "Lang Warn = " + QByteArray::number(warns));
        home.setLine("Lang List", "Lang List = " + list);
        home.setLine("PM Settings", "PM Settings = " + modes);
        if (!loadSettings())
            qFatal("settings not loaded");
        logReports();
    }
    LanguageFilter& filter() { return *parts.registry.find<LanguageFilter>(); }

    void run(const Batch& lines)
    {
        QStringList batch;
        for (const Said& s : lines)
            batch << chatLine(QString::fromLatin1(s.by.guid), s.slotText.isEmpty() ? QString::number(s.by.slot) : s.slotText,
                              QString::fromLatin1(s.by.name), s.message);
        parts.parser.handleBatch(batch);
    }

    // Every queued line in order: its kind, text and the player it is bound to.
    QStringList lines() const
    {
        return queuedLines(parts.queue);
    }
    QString storedGroup(const char* guid)
    {
        return parts.database.groupOf(parts.database.findPlayerId(QLatin1String(guid))).value_or(QStringLiteral("none"));
    }
};

QString bound(const Seat& seat, const QString& line, const char* guid = nullptr)
{
    return QStringLiteral("%1 -> %2/%3").arg(line, QString::number(seat.slot), QLatin1String(guid ? guid : seat.guid));
}
QString warned(const Seat& seat, int n, int max)
{
    return bound(seat, QStringLiteral("msg say ^1Warning ^2%1, ^1Reason: ^2Please watch your language! [Warning ^1%2 ^2of %3]")
                           .arg(QLatin1String(seat.name), QString::number(n), QString::number(max)));
}
QString warnedPrivately(const Seat& seat, int n, int max)
{
    return bound(seat, QStringLiteral("msg tell %1 ^2PM: ^1You have been warned: ^2Please watch your language! "
                                      "[Warning ^1%2 ^2of %3]")
                           .arg(QString::number(seat.slot), QString::number(n), QString::number(max)));
}
QString warnLogged(const Seat& seat, const QString& token, int n, int max)
{
    return QStringLiteral("Warning %1 for language: %2 [Warning %3 of %4]")
        .arg(QLatin1String(seat.name), token, QString::number(n), QString::number(max));
}
QString kickSaid(const Seat& seat, const char* guid = nullptr)
{
    return bound(seat, QStringLiteral("msg say ^1Kicking ^2%1, ^1Reason:  ^2Watch your language!").arg(QLatin1String(seat.name)),
                 guid);
}
QString removed(const Seat& seat, const char* command, const char* guid = nullptr)
{
    return bound(seat, QStringLiteral("kick %1 %2 Watch your language!\"").arg(QLatin1String(command)).arg(seat.slot), guid);
}
QString punishLogged(const char* verb, const Seat& seat, const QString& token)
{
    return QStringLiteral("%1 %2 for language: %3").arg(QLatin1String(verb), QLatin1String(seat.name), token);
}

// The dispatcher's answer to a command the speaker's group may not run.
QString notPermitted(const Seat& seat)
{
    return bound(seat, QStringLiteral("msg tell %1 ^1PM: ^2That command does not exist or cannot be found").arg(seat.slot))
        + QStringLiteral(" (not the program's)");
}

const Seat High{31, "313131", "High", "Member"};

} // namespace

class TestLanguageFilter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void chat_data()
    {
        QTest::addColumn<int>("warns");
        QTest::addColumn<QByteArray>("modes");
        QTest::addColumn<Batches>("batches");
        QTest::addColumn<QStringList>("queued");
        QTest::addColumn<QStringList>("logged");

        const Batch idiot{{Wolf, QStringLiteral("you idiot")}};
        const QStringList none;

        QTest::newRow("limit 2: warnings 1 and 2 of 2, the third kicks, the count starts again")
            << 2 << Public << Batches{idiot, idiot, idiot, idiot}
            << QStringList{kickSaid(Wolf), removed(Wolf, "clientkick"), warned(Wolf, 1, 2), warned(Wolf, 2, 2),
                           warned(Wolf, 1, 2)}
            << QStringList{warnLogged(Wolf, "idiot", 1, 2), warnLogged(Wolf, "idiot", 2, 2),
                           punishLogged("Kicking", Wolf, "idiot"), warnLogged(Wolf, "idiot", 1, 2)};
        QTest::newRow("limit 0: the first ordinary word kicks")
            << 0 << Public << Batches{idiot} << QStringList{kickSaid(Wolf), removed(Wolf, "clientkick")}
            << QStringList{punishLogged("Kicking", Wolf, "idiot")};
        QTest::newRow("warned privately, kick not announced")
            << 1 << PrivateAndHidden << Batches{idiot, idiot}
            << QStringList{removed(Wolf, "clientkick"), warnedPrivately(Wolf, 1, 1)}
            << QStringList{warnLogged(Wolf, "idiot", 1, 1), punishLogged("Kicking", Wolf, "idiot")};
        QTest::newRow("once per batch: his later lines are not examined, not even for k| words")
            << 2 << Public
            << Batches{{{Wolf, "idiot"}, {Wolf, "moron"}, {Rook, "IDIOT!! no, IDIOT"}, {Rook, "Idiot"}}}
            << QStringList{warned(Wolf, 1, 2), warned(Rook, 1, 2)}
            << QStringList{warnLogged(Wolf, "idiot", 1, 2), warnLogged(Rook, "Idiot", 1, 2)};
        QTest::newRow("k| kicks at once, once per batch, and the warnings start again")
            << 2 << Public << Batches{idiot, {{Wolf, "moron"}, {Wolf, "moron"}}, idiot}
            << QStringList{kickSaid(Wolf), removed(Wolf, "clientkick"), warned(Wolf, 1, 2), warned(Wolf, 1, 2)}
            << QStringList{warnLogged(Wolf, "idiot", 1, 2), punishLogged("Kicking", Wolf, "moron"),
                           warnLogged(Wolf, "idiot", 1, 2)};
        QTest::newRow("t| bans for a while at once, announced as a kick")
            << 2 << Public << Batches{{{Viper, "NOOB"}}}
            << QStringList{kickSaid(Viper), removed(Viper, "tempbanclient")}
            << QStringList{punishLogged("Tempbanning", Viper, "NOOB")};
        QTest::newRow("an immediate word wins over an ordinary one")
            << 2 << Public << Batches{{{Wolf, "idiot and moron"}}}
            << QStringList{kickSaid(Wolf), removed(Wolf, "clientkick")}
            << QStringList{punishLogged("Kicking", Wolf, "moron")};
        QTest::newRow("no bad word: nothing") << 2 << Public << Batches{{{Wolf, "idiots moronic"}}} << none << none;
        QTest::newRow("slots above 30, not a number or 0 act on nothing; the rest of the batch is examined")
            << 0 << Public
            << Batches{{{High, "idiot"}, {Wolf, "idiot", "x"}, {Wolf, "idiot", "0"}, {Wolf, "idiot", "-7"},
                        {Rook, "idiot"}}}
            << QStringList{kickSaid(Rook), removed(Rook, "clientkick")}
            << QStringList{punishLogged("Kicking", Rook, "idiot")};
        // The commands themselves still run: the filter leaves the line as it was.
        QTest::newRow("a command line is left alone while anybody is online")
            << 0 << Public << Batches{{{Wolf, "!kick moron"}, {Wolf, "!warn idiot"}, {Wolf, "!rules cheater"}}}
            << QStringList{notPermitted(Wolf), notPermitted(Wolf), "other say ^1Rule 1: ^7No cheating or glitching (not the program's)",
                           "other say ^1Rule 2: ^7No spawn killing (not the program's)",
                           "other say ^1Rule 3: ^7Respect other players (not the program's)"}
            << none;
    }
    void chat()
    {
        QFETCH(int, warns);
        QFETCH(QByteArray, modes);
        QFETCH(Batches, batches);
        QFETCH(QStringList, queued);
        QFETCH(QStringList, logged);
        Filtered f(Words, warns, modes);
        f.sit(High);
        for (const Batch& batch : batches)
            f.run(batch);
        QCOMPARE(f.lines(), queued);
        QCOMPARE(f.logged, logged);
    }

    // Matching is literal and ignores case; an entry counts when the first
    // place its word occurs starts a token (up to the next space) that ends
    // with the word.
    void judge_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("verdict"); // "warn|token", "kick|token", ... or "" for nothing

        const QStringList one{"idiot"};
        QTest::newRow("the word alone") << one << "you idiot ok" << "warn|idiot";
        QTest::newRow("any letter case, reported as written") << one << "IdIoT" << "warn|IdIoT";
        QTest::newRow("letters beyond ASCII ignore case as well")
            << QStringList{QStringLiteral("k|caf\u00e9"), "x"} << QStringLiteral("CAF\u00c9 x") << QStringLiteral("kick|CAF\u00c9");
        QTest::newRow("one-letter words") << QStringList{"q", "k|z"} << "a Q b" << "warn|Q";
        QTest::newRow("the word overlapping itself") << QStringList{"aba"} << "xababa" << "warn|ababa";
        QTest::newRow("letters before it: the token is cut at the word") << one << "bigidiot" << "warn|idiot";
        QTest::newRow("the word twice in one token") << one << "idiotidiot" << "warn|idiotidiot";
        QTest::newRow("letters after it") << one << "idiots" << "";
        QTest::newRow("a mark right after it") << one << "idiot!" << "";
        QTest::newRow("only the first occurrence is examined") << one << "idiots, idiot" << "";
        QTest::newRow("a blank line hides the entries below it") << QStringList{"x", "", "idiot"} << "idiot" << "";
        QTest::newRow("a single space hides them as well") << QStringList{"x", " ", "idiot"} << "idiot" << "";
        QTest::newRow("empty words match nothing: k|, t|, b| and blanks")
            << QStringList{"k|", "t|", "b|", "  ", "k| "} << "hello there" << "";
        QTest::newRow("after empty words the list goes on") << QStringList{"k|", "b|idiot"} << "idiot" << "ban|idiot";
        QTest::newRow("pattern characters are plain letters") << QStringList{"a*b", "[x]", "?"} << "axxb x q" << "";
        QTest::newRow("pattern characters match themselves") << QStringList{"a*b"} << "so a*b" << "warn|a*b";
        QTest::newRow("an unknown prefix is part of the word") << QStringList{"x|idiot"} << "idiot x|idiot" << "warn|x|idiot";
        QTest::newRow("each word is looked for in the whole message")
            << QStringList{"ass", "k|idiot"} << "idiot passage" << "kick|idiot";
        QTest::newRow("the first immediate entry of the list punishes")
            << QStringList{"idiot", "b|cheat", "k|moron"} << "moron cheat idiot" << "ban|cheat";
        QTest::newRow("a warning names the last ordinary word of the list that counts")
            << QStringList{"idiot", "fool"} << "fool idiot" << "warn|fool";
    }
    void judge()
    {
        QFETCH(QStringList, list);
        QFETCH(QString, message);
        QFETCH(QString, verdict);
        const auto found = BadWordList(list).judge(message);
        QString shown;
        if (found) {
            static const char* const names[] = {"warn", "kick", "tempban", "ban"};
            shown = QLatin1String(names[static_cast<int>(found->action)]) + u'|' + found->token;
        }
        QCOMPARE(shown, verdict);
    }

    // A "b|" word bans at once: the record of the GUID that spoke is stored
    // as "Banned" and the ban is bound to him, whoever the slot table holds
    // now (nobody yet, or a newcomer who must not be touched).
    void banIsBoundToTheSpeaker_data()
    {
        QTest::addColumn<QString>("tableGuid");
        QTest::newRow("he is listed in his slot") << "77";
        QTest::newRow("a newcomer is listed there") << "78";
        QTest::newRow("the slot is not listed yet") << "";
    }
    void banIsBoundToTheSpeaker()
    {
        QFETCH(QString, tableGuid);
        Filtered f(Words, 2);
        f.record(Wolf, QStringLiteral("D"));
        f.parts.database.addPlayer(QStringLiteral("Newcomer"), QStringLiteral("78"), QStringLiteral("D"));
        f.parts.slots[Wolf.slot].Guid = tableGuid;
        f.run({{Wolf, "you are a cheater"}});
        QCOMPARE(f.lines(), (QStringList{kickSaid(Wolf), bound(Wolf, "kick banclient 7")}));
        QCOMPARE(f.logged, QStringList{punishLogged("Banning", Wolf, "cheater")});
        QCOMPARE(f.storedGroup("77"), QStringLiteral("Banned"));
        QCOMPARE(f.storedGroup("78"), QStringLiteral("D"));
    }

    // A player the database does not know yet is still banned on the server;
    // the log says the record is missing, and the next tick files him as banned.
    void banWithoutRecordIsReported()
    {
        Filtered f(Words, 2, PrivateAndHidden);
        f.run({{Wolf, "cheater"}});
        QCOMPARE(f.lines(), QStringList{bound(Wolf, "kick banclient 7")});
        QCOMPARE(f.logged, (QStringList{punishLogged("Banning", Wolf, "cheater"),
                                        "big bad wolf has no record in the player database yet: the language ban is stored with a new one"}));
        f.parts.registry.scheduleTick();
        QCOMPARE(f.storedGroup("77"), QStringLiteral("Banned"));
    }

    // Warnings and kicks are for the player in the slot: a line of someone
    // who has left is not held against the newcomer.
    void newcomerIsNotWarnedForTheOneBefore()
    {
        Filtered f(Words, 0);
        f.parts.slots[Wolf.slot].Guid = QStringLiteral("78");
        f.run({{Wolf, "idiot"}, {Wolf, "moron"}, {Wolf, "noob"}});
        QCOMPARE(f.lines(), QStringList{});
        QCOMPARE(f.logged, QStringList{});
        QCOMPARE(f.filter().warnings(Wolf.slot), 0);
    }

    // A new occupant of the slot starts without the warnings of the one before.
    void arrivalStartsAfresh()
    {
        Filtered f(Words, 1);
        f.run({{Wolf, "idiot"}});
        StatusLine arrival;
        arrival.slot = Wolf.slot;
        arrival.slotText = QStringLiteral("7");
        arrival.guid = QLatin1String(Wolf.guid);
        arrival.name = QLatin1String(Wolf.name);
        f.parts.poller.announceArrival(arrival, true);
        f.run({{Wolf, "idiot"}});
        QCOMPARE(f.lines(), (QStringList{warned(Wolf, 1, 1), warned(Wolf, 1, 1)}));
    }

    // With nobody counted online a command line is judged like any other.
    void commandJudgedWhenNobodyIsCounted()
    {
        Filtered f(Words, 2);
        f.parts.slots.OccupiedSlots = 0;
        f.run({{Wolf, "!kick moron"}});
        QCOMPARE(f.lines(), (QStringList{kickSaid(Wolf), removed(Wolf, "clientkick"), notPermitted(Wolf)}));
    }

    void filterOffDoesNothing()
    {
        Filtered f(Words, 0, Public, false);
        f.run({{Wolf, "idiot moron noob cheater"}});
        QCOMPARE(f.lines(), QStringList{});
        QCOMPARE(f.logged, QStringList{});
    }

    // Quotes in a name could end the command: left out of what is sent (and
    // "%1" stays text); the server log keeps the name as written.
    void namesAreCleanedForTheServer()
    {
        Filtered f(Words, 1);
        const Seat odd{5, "55", "Bad\"guy\" %1", "Member"};
        f.sit(odd);
        f.run({{odd, "%2 idiot"}});
        f.run({{odd, "idiot"}});
        const Seat shown{5, "55", "Badguy %1", "Member"};
        QCOMPARE(f.lines(), (QStringList{kickSaid(shown), removed(shown, "clientkick"), warned(shown, 1, 1)}));
        QCOMPARE(f.logged, (QStringList{warnLogged(odd, "idiot", 1, 1), punishLogged("Kicking", odd, "idiot")}));
    }

    // The list is read once when the settings are applied; entries are the
    // words the operator typed, empty words left out.
    void entriesFollowTheSettings()
    {
        Filtered f("idiot%k|%b|cheat%% %fool", 2);
        using E = BadWordList::Entry;
        using A = BadWordList::Action;
        QCOMPARE(f.filter().words().entries(), (std::vector<E>{{A::Warn, "idiot"}, {A::Ban, "cheat"}}));
    }
};

QTEST_GUILESS_MAIN(TestLanguageFilter)
#include "tst_languagefilter.moc"
