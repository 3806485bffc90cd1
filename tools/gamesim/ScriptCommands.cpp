/*
 * Interprets one control or scenario command line against a GameSim and turns the outcome into
 * ScriptResult lines. runScriptCommand lowercases the first word and dispatches on it. Commands
 * without a player argument are matched first; the remaining ones take a player word, resolved
 * through GameSim::findPlayer, before their own arguments. Replies are a single "ok"/"error" line
 * or a listing closed by ".". parseScenario separately turns scenario text into ScenarioEvent
 * entries with millisecond times, each carrying its command text and one-based line number.
 */
#include "ScriptCommands.h"

#include "GameSim.h"
#include "SimText.h"

namespace zentravo::gamesim {

namespace {

ScriptResult fail(const QByteArray& why)
{
    return {false, {"error " + why}};
}

ScriptResult done(const QByteArray& detail = {})
{
    // Without a detail the answer is a bare "ok"; otherwise it is "ok DETAIL", such as the slot
    // number that join reports.
    return {true, {detail.isEmpty() ? QByteArray("ok") : "ok " + detail}};
}

ScriptResult listing(QList<QByteArray> lines)
{
    // The closing "." tells the reader a multi-line listing is complete, so an empty listing is
    // just ".".
    lines.append(".");
    return {true, lines};
}

// "-1" and "world" name the world as attacker.
int attackerSlot(GameSim& sim, const QByteArray& word)
{
    // Returns -1 both for the world and when no player matches, so callers must check the word
    // again to tell the two apart.
    if (word == "-1" || sameWord(word, "world"))
        return -1;
    return sim.findPlayer(word);
}

std::optional<bool> onOff(const QByteArray& word)
{
    if (sameWord(word, "on") || word == "1" || sameWord(word, "true"))
        return true;
    if (sameWord(word, "off") || word == "0" || sameWord(word, "false"))
        return false;
    return std::nullopt;
}

ScriptResult setFault(GameSim& sim, QByteArray args)
{
    const QByteArray name = takeWord(args).toLower();
    const QByteArray value = takeWord(args);
    Faults& f = sim.faults();
    const std::optional<bool> flag = onOff(value);
    int number = 0;
    // Negative numbers are rejected as amounts, but on/off words still work for both kinds of
    // fault.
    const bool isNumber = toInt(value, &number) && number >= 0;
    bool* toggle = name == "rcon-silent" ? &f.rconSilent
        : name == "drop-second"          ? &f.dropSecondDatagram
        : name == "http-stall"           ? &f.httpStall
        : name == "http-reset"           ? &f.httpReset
        : name == "http-stream"          ? &f.httpStreamForever
                                         : nullptr;
    int* amount = name == "http-delay" ? &f.httpDelayMs : name == "rate-limit" ? &f.rateLimitSeconds : nullptr;
    // A toggle accepts only on/off words (including 1/0). A number such as 5 given to a toggle, or
    // an unknown fault name, falls through to the usage error.
    if (toggle && flag)
        *toggle = *flag;
    else if (amount && (isNumber || flag))
        *amount = isNumber ? number : (*flag ? (name == "http-delay" ? 5000 : 10) : 0);
    else
        return fail("usage: fault rcon-silent|drop-second|http-stall|http-reset|http-stream on|off, "
                    "fault http-delay MS, fault rate-limit SECONDS");
    return done();
}

ScriptResult hit(GameSim& sim, QByteArray args, bool fatal)
{
    const QByteArray attackerWord = takeWord(args);
    const QByteArray victimWord = takeWord(args);
    const QByteArray weapon = takeWord(args);
    const QByteArray damageWord = takeWord(args);
    const QByteArray mod = takeWord(args);
    const QByteArray location = takeWord(args);
    const int attacker = attackerSlot(sim, attackerWord);
    const int victim = sim.findPlayer(victimWord);
    // An unknown attacker word fails, but -1 and world pass even though attackerSlot returned -1
    // for them.
    if ((attacker < 0 && attackerWord != "-1" && !sameWord(attackerWord, "world")) || victim < 0)
        return fail("no such player");
    // The default damage is 100 for kill and, through the check below, 30 for damage when no
    // damage word is given. A given damage word must parse as an integer.
    int amount = fatal ? 100 : 0;
    if (!damageWord.isEmpty() && !toInt(damageWord, &amount))
        return fail("damage must be a number");
    if (!fatal && damageWord.isEmpty())
        amount = 30;
    // weapon, mod and location are empty when the command omits them, and they are passed on as
    // they are.
    const bool ok = fatal ? sim.kill(attacker, victim, weapon, amount, mod, location)
                          : sim.damage(attacker, victim, weapon, amount, mod, location);
    return ok ? done() : fail("players must be in the game");
}

ScriptResult join(GameSim& sim, const QByteArray& args, bool finish)
{
    // The GUID is the last word and everything before it is the name, so names may hold blanks
    // even unquoted. For example, "join Big Bob 1234" gives name "Big Bob" and GUID "1234".
    const qsizetype lastBlank = args.lastIndexOf(' ');
    if (lastBlank < 0)
        return fail("usage: join NAME GUID");
    PlayerSetup setup;
    setup.name = unquote(args.left(lastBlank));
    setup.guid = args.mid(lastBlank + 1);
    const int slot = sim.addPlayer(setup);
    if (slot < 0)
        return fail(sim.isBanned(setup.guid) ? "banned" : "server full");
    if (finish) {
        // The id is captured along with the slot, so the scheduled finish does nothing if the
        // player left and someone else took the slot before the delay ran out. The lambda holds
        // sim by reference, so sim must outlive the scheduled work.
        const quint64 id = sim.player(slot)->id;
        sim.schedule(qint64(sim.options().connectSeconds) * 1000, [&sim, slot, id] {
            if (Player* p = sim.player(slot); p && p->id == id)
                sim.finishConnecting(slot);
        });
    }
    return done(QByteArray::number(slot));
}

QByteArray commandTime(qint64 ms)
{
    // Example: 61005 ms gives "61.005"; the millisecond part is zero-padded to three digits.
    return QByteArray::number(ms / 1000) + '.' + QByteArray::number(ms % 1000).rightJustified(3, '0');
}

} // namespace

ScriptResult runScriptCommand(GameSim& sim, const QByteArray& text)
{
    // Only the command word is lowercased; the arguments keep their case.
    QByteArray args = text.trimmed();
    const QByteArray word = takeWord(args).toLower();

    // join schedules its own finish after connectSeconds, while connect leaves the player
    // connecting until "ready".
    if (word == "join" || word == "connect")
        return join(sim, args, word == "join");
    if (word == "kill" || word == "damage")
        return hit(sim, args, word == "kill");
    if (word == "map") {
        const QByteArray reply = sim.runCommand("map " + args);
        // An empty console reply means the map change was accepted; any other text becomes the
        // error message.
        return reply.isEmpty() ? done() : fail(reply.trimmed());
    }
    if (word == "endmap") {
        sim.endMap();
        return done();
    }
    if (word == "fault")
        return setFault(sim, args);
    if (word == "dvar") {
        const QByteArray name = takeWord(args);
        if (args.isEmpty())
            return done(sim.dvar(name));
        // With no value, the current value is returned as the ok detail. A given value is
        // unquoted, so a quoted value with blanks is set whole.
        return sim.setDvar(name, unquote(args)) ? done() : fail("unknown or read-only variable");
    }
    if (word == "rcon") {
        // Drops the empty piece left by a trailing line feed, so the listing has no blank line
        // before ".".
        QList<QByteArray> lines = sim.runCommand(args).split('\n');
        if (lines.last().isEmpty())
            lines.removeLast();
        return listing(lines);
    }
    if (word == "advance") {
        double seconds = args.toDouble();
        if (seconds <= 0)
            return fail("usage: advance SECONDS");
        sim.advance(qint64(seconds * 1000));
        return done();
    }
    if (word == "commands") {
        QList<QByteArray> lines;
        for (const ReceivedCommand& c : sim.receivedCommands()) {
            QByteArray command = c.text;
            // Line feeds inside a command are escaped so each record stays on one listing line.
            command.replace('\n', "\\n");
            lines.append(commandTime(c.timeMs) + (c.passwordOk ? " ok " : " denied ") + command);
        }
        return listing(lines);
    }
    if (word == "players") {
        QList<QByteArray> lines;
        for (const auto& [slot, p] : sim.players()) {
            lines.append(QByteArray::number(slot) + ' ' + p.guid + ' '
                         + (p.connecting ? QByteArray("CNCT") : QByteArray::number(p.ping)) + ' ' + p.name);
        }
        return listing(lines);
    }
    if (word == "help")
        return listing(scriptHelp().trimmed().split('\n'));

    // The rest all name one player first.
    const QByteArray who = takeWord(args);
    // The command name is checked before the player, so an unknown command is reported as such
    // even when the player word is also bad.
    const int slot = sim.findPlayer(who);
    if (word != "ready" && word != "say" && word != "sayteam" && word != "ping" && word != "score"
        && word != "team" && word != "shape" && word != "leave")
        return fail("unknown command " + word);
    if (slot < 0)
        return fail("no such player " + who);
    Player* p = sim.player(slot);
    int number = 0;
    if (word == "ready")
        return sim.finishConnecting(slot) ? done() : fail("not connecting");
    if (word == "say" || word == "sayteam")
        return sim.say(slot, args, word == "sayteam") ? done() : fail("player cannot chat yet");
    if (word == "leave")
        return sim.removePlayer(slot) ? done() : fail("cannot remove");
    if (word == "shape") {
        const QByteArray shape = args.toLower();
        // Any other word maps to Normal, so the check below tells a real "normal" apart from a
        // typo.
        const LineShape s = shape == "zmbi" ? LineShape::Zombie
            : shape == "runports"           ? LineShape::PortsRunTogether
            : shape == "nine"               ? LineShape::NineColumns
                                            : LineShape::Normal;
        if (s == LineShape::Normal && shape != "normal")
            return fail("usage: shape PLAYER normal|zmbi|runports|nine");
        sim.setShape(slot, s);
        return done();
    }
    // ping, score and team all need an integer. ping goes through setPing, while score and team
    // are written straight into the Player.
    if (!toInt(args, &number))
        return fail("usage: " + word + " PLAYER NUMBER");
    if (word == "ping")
        sim.setPing(slot, number);
    else if (word == "score")
        p->score = number;
    else
        p->team = number;
    return done();
}

std::optional<QList<ScenarioEvent>> parseScenario(const QByteArray& text, QString* error)
{
    QList<ScenarioEvent> events;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray rest = lines[i].trimmed();
        if (rest.isEmpty() || rest.startsWith('#'))
            continue;
        const QByteArray time = takeWord(rest);
        bool ok = false;
        const double seconds = time.toDouble(&ok);
        // A negative or unparsable time, or a time with no command after it, aborts the whole
        // parse; the error names the one-based line.
        if (!ok || seconds < 0 || rest.isEmpty()) {
            if (error)
                *error = QStringLiteral("scenario line %1: expected \"SECONDS COMMAND ...\"").arg(i + 1);
            return std::nullopt;
        }
        // Seconds become whole milliseconds, so 1.5 gives 1500. The list is not sorted here, so
        // events stay in file order.
        events.append({qint64(seconds * 1000), rest, int(i + 1)});
    }
    return events;
}

QByteArray scriptHelp()
{
    // The text ends with a line feed, which the help command trims before splitting it into
    // listing lines.
    return R"(Players are named by slot number or by name ("quoted" when it holds blanks).
  join NAME GUID          connect, show CNCT for a few seconds, then enter (J line)
  connect NAME GUID       connect and stay CNCT until "ready"
  ready PLAYER            finish connecting
  say PLAYER TEXT         chat to all;  sayteam PLAYER TEXT: team chat
  kill A V [WEAPON [DAMAGE [MOD [LOCATION]]]]   A may be -1 or world
  damage A V [WEAPON [DAMAGE [MOD [LOCATION]]]]
  ping PLAYER N | score PLAYER N | team PLAYER N
  shape PLAYER normal|zmbi|runports|nine        rare teamstatus line layouts
  leave PLAYER            the player quits (Q line)
  map NAME                end the map now; NAME follows the intermission
  endmap                  end the map now; the rotation picks the next
  dvar NAME [VALUE]       read or set a server variable
  rcon COMMAND            run a console command, print its reply
  fault rcon-silent|drop-second|http-stall|http-reset|http-stream on|off
  fault http-delay MS | fault rate-limit SECONDS
  advance SECONDS         move the server clock on
  commands                every RCON command received: "SECS.MS ok|denied COMMAND"
  players                 "SLOT GUID PING NAME" per occupied slot
Answers: "ok [DETAIL]" or "error WHY"; listings end with a line holding ".".
)";
}

} // namespace zentravo::gamesim
