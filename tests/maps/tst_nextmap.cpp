// The next map as players, the operator and map starts steer it: every line
// the program queues in answer, in order, with whom it is bound to and on
// whose behalf it goes.

#include "MapLines.h"
#include "ChatFixture.h"

#include "core/RunState.h"
#include "logs/ActivityLog.h"
#include "maps/MapTable.h"
#include "maps/NextMap.h"

#include <QSignalSpy>
#include <QTest>

using namespace zentravo;
using namespace zentravo::test;

namespace {

// Expected lines carry this suffix when the queue sends them on Viper's behalf; lines without it,
// such as the start-up rotation line, go as the program's own.
QString byViper(const QString& line)
{
    return line + QStringLiteral(" by 4");
}

// Builds the end-of-round log line that mapStart sends just before the init line, so the parser
// sees a round close and then a new map.
QString exitLine(int stamp)
{
    return QStringLiteral("%1 ExitLevel: executed").arg(stamp);
}

// Builds the new-game log line; only the stamp, the map code and the playlist number vary, and
// every other field is fixed text.
QString initLine(int stamp, const QString& map, int playlist)
{
    return QStringLiteral("%1 InitGame: \\g_gametype\\tdm\\g_logTimeStampInSeconds\\1\\mapname\\%2\\playlist\\%3\\protocol\\2117")
        .arg(stamp)
        .arg(map)
        .arg(playlist);
}

// The stored default exclusions are written into the settings before loadSettings reads them, so
// NextMap starts from them; an empty argument stores the setting with no maps.
struct MapFixture : ChatFixture {
    explicit MapFixture(const QByteArray& defaultMaps = {})
    {
        home.setLine("Default Maps", "Default Maps = " + defaultMaps);
        loadSettings();
        record(Viper, QStringLiteral("0")); // an Owner: every command
    }
    // Dereferences the registry lookup without a check, so each test relies on the fixture's parts
    // having registered a NextMap.
    NextMap& nextMap() { return *parts.registry.find<NextMap>(); }
    // Wraps one chat line from Viper in a batch and returns what batch gives back, which the tests
    // compare with the lines they expect queued in answer.
    QStringList say(const QString& message) { return batch({chatLine(Viper, message)}); }
    QStringList mapStart(const QString& map, int playlist)
    {
        // Both lines go in one batch, stamped one and two past the current stamp; with stamp 10
        // the exit is 11, the init 12, and stamp ends at 12 so the next call never reuses a time.
        parts.parser.handleBatch({exitLine(stamp + 1), initLine(stamp + 2, map, playlist)});
        stamp += 2;
        return queued();
    }
    QStringList serverLog()
    {
        // Gathers the text of each server-view line in order, so a test can look at the latest
        // report.
        QStringList texts;
        for (const LogLine& line : parts.log.serverView().lines())
            texts << line.text();
        return texts;
    }
};

} // namespace

class TestNextMap : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Expects -1 from rowByDisplayName when no display name matches, while mapId gives 0 both for
    // Default and for anything it does not know.
    void conversions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("nonEnglish");
        QTest::addColumn<int>("mapId");
        QTest::addColumn<int>("byDisplayName");

        // A code is found by mapId (5) and converted to its English name, yet rowByDisplayName
        // still gives -1, so that lookup matches display names only.
        QTest::newRow("code whose name differs") << "mp_gridlock" << "Convoy" << "mp_gridlock" << 5 << -1;
        QTest::newRow("display name") << "Stockpile" << "Stockpile" << "mp_outskirts" << 22 << 22;
        // The lower-case name misses every exact lookup (id 0, both names passed back unchanged),
        // yet rowByDisplayName still finds row 22, so it ignores case.
        QTest::newRow("display name in other case: no exact match") << "stockpile" << "stockpile" << "stockpile" << 0 << 22;
        QTest::newRow("default") << "Default" << "Default" << "Default" << 0 << 0;
        QTest::newRow("unknown passes through") << "mp_nowhere" << "mp_nowhere" << "mp_nowhere" << 0 << -1;
        // Row 26 is the last row, which the rotation rows in mapCommands also reach through "!map
        // Zoo".
        QTest::newRow("last row") << "mp_zoo" << "Zoo" << "mp_zoo" << 26 << -1;
    }
    void conversions()
    {
        QFETCH(QString, name);
        QFETCH(QString, english);
        QFETCH(QString, nonEnglish);
        QFETCH(int, mapId);
        QFETCH(int, byDisplayName);
        QCOMPARE(MapTable::englishMap(name), english);
        QCOMPARE(MapTable::nonEnglishMap(name), nonEnglish);
        QCOMPARE(MapTable::mapId(name), mapId);
        QCOMPARE(MapTable::rowByDisplayName(name), byDisplayName);
    }

    // Every row runs as the Owner against the stored defaults mp_array mp_zoo, giving the lines
    // queued in answer and the code NextMap must hold afterwards.
    void mapCommands_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("nextMap");

        const QString nukeSaid = said(Viper, QStringLiteral("^2The nextmap will be: Nuke Town"));
        const QString defaults = byViper(QStringLiteral("playlist_excludeMap \"mp_array mp_zoo\""));
        // A forced map queues its exclusion line, built by allBut from the map's row (18 here),
        // then the public announcement; the alias, mixed case and the spaced display name all end
        // on mp_nuked.
        QTest::newRow("nuketown alias") << "!map nuketown" << QStringList{byViper(allBut(18)), nukeSaid} << "mp_nuked";
        QTest::newRow("alias in mixed case") << "!map NukeTown" << QStringList{byViper(allBut(18)), nukeSaid} << "mp_nuked";
        QTest::newRow("display name in any case") << "!map nuke town" << QStringList{byViper(allBut(18)), nukeSaid} << "mp_nuked";
        QTest::newRow("firingrange alias")
            << "!map FIRINGRANGE"
            << QStringList{byViper(allBut(8)), said(Viper, QStringLiteral("^2The nextmap will be: Firing Range"))}
            << "mp_firingrange";
        QTest::newRow("first row: every other code, zoo down to berlin wall")
            << "!map array" << QStringList{byViper(allBut(1)), said(Viper, QStringLiteral("^2The nextmap will be: Array"))}
            << "mp_array";
        QTest::newRow("last row: wmd down to array")
            << "!map Zoo" << QStringList{byViper(allBut(26)), said(Viper, QStringLiteral("^2The nextmap will be: Zoo"))}
            << "mp_zoo";
        // A partial name is rejected: the default rotation line is queued first, then the private
        // "Invalid map" reply, and the next map falls back to Default.
        QTest::newRow("part of a name: invalid, back to the default rotation first")
            << "!map nuke" << QStringList{defaults, tell(Viper, QStringLiteral("Invalid map"))} << "Default";
        // The quote and semicolon make the name invalid, so only the fixed rotation line and the
        // reply are queued, and none of the typed text reaches a line.
        QTest::newRow("typed text never reaches the line")
            << "!map zoo\"; quit" << QStringList{defaults, tell(Viper, QStringLiteral("Invalid map"))} << "Default";
        QTest::newRow("default in any case: the rotation, nothing said") << "!map DEFAULT" << QStringList{defaults} << "Default";
        // With no argument nothing is queued, yet the check below still expects a manual change
        // pending.
        QTest::newRow("bare map command: nothing") << "!map" << QStringList{} << "Default";
        // Only this query leaves no manual change pending, which is what the comparison in
        // mapCommands keys on by data tag.
        QTest::newRow("next map with none forced") << "!nextmap"
                                                   << QStringList{said(Viper, QStringLiteral("^2The nextmap will be: Default"))}
                                                   << "Default";
    }
    void mapCommands()
    {
        QFETCH(QString, message);
        QFETCH(QStringList, expected);
        QFETCH(QString, nextMap);
        MapFixture f("mp_array mp_zoo");
        QCOMPARE(f.say(message), expected);
        QCOMPARE(f.nextMap().nextMapCode(), nextMap);
        QCOMPARE(f.nextMap().manualChangePending(), QTest::currentDataTag() != QByteArrayLiteral("next map with none forced"));
    }

    void forcedMapIsLoggedAndShownByNextMap()
    {
        MapFixture f;
        f.say(QStringLiteral("!map convoy"));
        // The log report names both the resolved code and its English name, so "convoy" is traced
        // to mp_gridlock at row 5.
        QVERIFY(f.serverLog().last().endsWith(QStringLiteral("] The nextmap was set to mp_gridlock (Convoy)")));
        QCOMPARE(f.nextMap().nextMapRow(), 5);
        QCOMPARE(f.nextMap().nextMapText(), QStringLiteral("Next Map: Convoy"));
        QCOMPARE(f.say(QStringLiteral("!nextmap")), QStringList{said(Viper, QStringLiteral("^2The nextmap will be: Convoy"))});
    }

    // A newer choice replaces an older one still waiting: the front placement
    // of the rotation would otherwise send it first and the stale force after.
    void newestExclusionWins()
    {
        MapFixture f("mp_silo");
        // A public line queued first shows where each later line lands relative to it.
        f.parts.queue.sendPublic(QStringLiteral("hello"));
        f.say(QStringLiteral("!map hanoi"));
        f.say(QStringLiteral("!map villa"));
        // The Hanoi exclusion has gone from the queue while its announcement stays, and only the
        // Villa exclusion follows "say hello".
        QCOMPARE(f.queued(), (QStringList{QStringLiteral("say hello"), said(Viper, QStringLiteral("^2The nextmap will be: Hanoi")),
                                          byViper(allBut(24)), said(Viper, QStringLiteral("^2The nextmap will be: Villa"))}));
        f.nextMap().setDefaultRotation();
        // The rotation line takes the waiting Villa exclusion's place at the front, ahead of "say
        // hello", with no player suffix.
        QCOMPARE(f.queued(), (QStringList{QStringLiteral("playlist_excludeMap \"mp_silo\""), QStringLiteral("say hello"),
                                          said(Viper, QStringLiteral("^2The nextmap will be: Hanoi")),
                                          said(Viper, QStringLiteral("^2The nextmap will be: Villa"))}));
    }

    void resetCommandWaitsThenResetsOnce()
    {
        MapFixture f("mp_cracked");
        f.say(QStringLiteral("!map hotel"));
        const QStringList replied = f.say(QStringLiteral("!resetmaps"));
        // The reply comes at once, but the rotation change waits ResetDelayMs on the fixture's
        // clock.
        QCOMPARE(replied, QStringList{tell(Viper, QStringLiteral("Map reset to default rotation"))});
        f.clock.advance(NextMap::ResetDelayMs - 1);
        // One millisecond short of the delay, the forced map still holds.
        QCOMPARE(f.nextMap().nextMapCode(), QStringLiteral("mp_hotel"));
        f.clock.advance(1);
        // At the delay the rotation line goes to the front in place of the Hotel exclusion, while
        // the announcement and the reply stay.
        QCOMPARE(f.queued(), (QStringList{QStringLiteral("playlist_excludeMap \"mp_cracked\""),
                                          said(Viper, QStringLiteral("^2The nextmap will be: Hotel")),
                                          tell(Viper, QStringLiteral("Map reset to default rotation"))}));
        QCOMPARE(f.nextMap().nextMapCode(), QStringLiteral("Default"));
        f.clock.advance(10 * NextMap::ResetDelayMs);
        // Ten further delays add nothing, so the delayed reset runs only once.
        QCOMPARE(f.queued().size(), 3);
    }

    void suppressedAnnouncementOutlivesTheRotation()
    {
        MapFixture f;
        NextMap& next = f.nextMap();
        next.setSuppressNextAnnounce(true);
        // A request for the default rotation leaves the suppression flag set, so it is still there
        // for the next forced map.
        next.requestMap(QStringLiteral("Default"));
        QVERIFY(next.suppressNextAnnounce());
        // The next forced map, even a player's, goes unannounced; the one after is said.
        QCOMPARE(f.say(QStringLiteral("!map silo")), QStringList{byViper(allBut(20))});
        QCOMPARE(f.say(QStringLiteral("!map launch")),
                 (QStringList{byViper(allBut(17)), said(Viper, QStringLiteral("^2The nextmap will be: Launch"))}));
    }

    void defaultExclusions_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QList<int>>("excludedRows");

        QTest::newRow("empty: every map in rotation") << QByteArray() << "playlist_excludeMap \"\"" << QList<int>{};
        QTest::newRow("array and zoo") << QByteArray("mp_array mp_zoo") << "playlist_excludeMap \"mp_array mp_zoo\""
                                       << QList<int>{1, 26};
        // Surplus blanks are dropped from both the line and the exclusions, leaving rows 9 and 10
        // out.
        QTest::newRow("stray blanks are no exclusions")
            << QByteArray(" mp_duga   mp_area51 ") << "playlist_excludeMap \"mp_duga mp_area51\"" << QList<int>{9, 10};
    }
    void defaultExclusions()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QList<int>, excludedRows);
        QFETCH(QString, line);
        MapFixture f(stored);
        // Starting the registry makes NextMap queue the stored rotation line, the only line
        // queued.
        f.parts.registry.started();
        QCOMPARE(f.queued(), QStringList{line});
        // Row 0, Default, is skipped; each row from 1 up to RowCount must be in rotation unless it
        // was listed.
        for (int row = 1; row < MapTable::RowCount; ++row)
            QCOMPARE(f.nextMap().inDefaultRotation(row), !excludedRows.contains(row));
    }

    void savedExclusionsReachTheFileAndReleaseTheForcedMap()
    {
        MapFixture f;
        f.say(QStringLiteral("!map grid"));
        // The spy is attached after the map is forced, so only the save's emission is counted.
        QSignalSpy changed(&f.nextMap(), &NextMap::changed);
        f.nextMap().saveDefaultExclusions(QStringLiteral("mp_array  mp_zoo "));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(f.nextMap().nextMapCode(), QStringLiteral("Default"));
        QCOMPARE(f.nextMap().defaultExclusions(), QStringLiteral("mp_array mp_zoo"));
        // The stored line is matched with CRLF on both sides, so the whole setting must equal the
        // normalised text.
        QVERIFY(f.home.settings().contains("\r\nDefault Maps = mp_array mp_zoo\r\n"));
        // The editor's line replaces the forced exclusion still waiting.
        f.nextMap().sendDefaultExclusions();
        // Unlike setDefaultRotation in newestExclusionWins, this line lands after the announcement
        // instead of at the front.
        QCOMPARE(f.queued(), (QStringList{said(Viper, QStringLiteral("^2The nextmap will be: Grid")),
                                          QStringLiteral("playlist_excludeMap \"mp_array mp_zoo\"")}));
    }

    void mapStarts_data()
    {
        QTest::addColumn<QString>("forced"); // typed after "!map "; empty for none
        QTest::addColumn<QString>("started");
        QTest::addColumn<QString>("nextMapAfter");
        QTest::addColumn<QStringList>("queueAfter");

        const QString rotation = QStringLiteral("playlist_excludeMap \"mp_hanoi\"");
        // With nothing forced, a map start queues the rotation line.
        QTest::newRow("no forced map: the rotation re-sent") << "" << "mp_cracked" << "Default" << QStringList{rotation};
        // Reaching the forced map clears the force, and the rotation line takes its exclusion's
        // place.
        QTest::newRow("forced map reached: the rotation returns")
            << "stadium" << "mp_stadium" << "Default" << QStringList{rotation};
        // On any other map the forced exclusion stays queued with its suffix, and the force
        // remains.
        QTest::newRow("another map: the forced exclusion stays")
            << "stadium" << "mp_cracked" << "mp_stadium" << QStringList{byViper(allBut(21))};
    }
    void mapStarts()
    {
        QFETCH(QString, forced);
        QFETCH(QString, started);
        QFETCH(QStringList, queueAfter);
        QFETCH(QString, nextMapAfter);
        MapFixture f("mp_hanoi");
        if (!forced.isEmpty()) {
            // Suppression keeps the announcement out of the queue, so queueAfter shows only
            // whether the map start keeps or replaces the forced exclusion.
            f.nextMap().setSuppressNextAnnounce(true);
            f.say(QStringLiteral("!map ") + forced);
        }
        QCOMPARE(f.mapStart(started, 1), queueAfter);
        QCOMPARE(f.nextMap().nextMapCode(), nextMapAfter);
    }
};

QTEST_GUILESS_MAIN(TestNextMap)
#include "tst_nextmap.moc"
