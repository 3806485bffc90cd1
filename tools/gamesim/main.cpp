// zentravo-gamesim: a simulated game server and log host on 127.0.0.1.

#include "GameSim.h"
#include "ScriptCommands.h"
#include "SimText.h"
#include "core/TerminationSignals.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <cstdio>

using namespace zentravo::gamesim;

namespace {

// Quotes text that holds a blank or is empty, so the printed configure line pastes as one shell
// word; e.g. the password secret stays bare, while my pw prints as "my pw".
QByteArray shellWord(const QByteArray& text)
{
    return text.contains(' ') || text.isEmpty() ? '"' + text + '"' : text;
}

// Leaves *out untouched when the option is not given, so the field keeps its Options default. A
// given value must parse as an integer within low to high inclusive; otherwise the allowed range
// is printed and false is returned.
bool readNumber(const QCommandLineParser& parser, const QString& name, int low, int high, int* out)
{
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < low || value > high) {
        std::fprintf(stderr, "--%s wants a number from %d to %d\n", qPrintable(name), low, high);
        return false;
    }
    *out = value;
    return true;
}

// Writes one line and flushes at once, so a process reading stdout through a pipe sees the ready
// lines before the event loop starts.
void say(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zentravo-gamesim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(
        "zentravo-gamesim [--rcon-port N] [--http-port N] [--password PW] [--bots N] [--seed S]\n"
        "                 [--map-seconds S] [--control-port N] [--scenario FILE] [--datagram-size N]\n"
        "                 [--admin-guid GUID]\n"
        "\n"
        "Simulated Black Ops dedicated server for trying the tool on loopback: RCON over UDP,\n"
        "the game log over HTTP (GET LOG-PATH with \"Range: bytes=-N\"), bots, a scenario\n"
        "file and a control channel. Every port defaults to 0, a free port on 127.0.0.1.\n"
        "Once listening it prints:\n"
        "  ready rcon=PORT http=PORT control=PORT log=LOG-PATH\n"
        "  configure: --server 127.0.0.1:PORT --password PW --log-url http://127.0.0.1LOG-PATH "
        "--slots N --name NAME\n"
        "  log-host 127.0.0.1:HTTP-PORT\n"
        "SIGINT or SIGTERM ends it with exit code 0.\n"
        "\n"
        "Scenario file: one event per line, \"SECONDS COMMAND ...\", seconds after start;\n"
        "blank lines and lines starting with # are skipped. For example:\n"
        "  5 join Rook 8326146\n  7 say Rook hello all\n  9 kill Rook Viper ak47_gl_extclip_mp\n"
        "  20 map mp_nuked\n  25 ping Rook 250\n  30 leave Rook\n"
        "\n"
        "Control channel: connect with TCP to the control port and send one command a line.\n"
        "Scenario lines take the same commands:\n")
        + QString::fromLatin1(scriptHelp()));
    parser.addHelpOption();
    const QList<QCommandLineOption> options = {
        {"rcon-port", "UDP port of the remote console (default 0)", "N", "0"},
        {"http-port", "TCP port of the log host (default 0)", "N", "0"},
        {"control-port", "TCP port of the control channel (default 0)", "N", "0"},
        {"password", "RCON password (default secret)", "PW", "secret"},
        {"bots", "Computer players that join, chat, fight and leave (default 0)", "N", "0"},
        {"admin-guid", "The first bot (Rook) plays with this GUID and now and then types admin commands "
                       "(!players, !say, !cmd, !groups, !whoami, !version, !admincheck)", "GUID"},
        {"seed", "Seed for bots, addresses and next maps (default 1)", "S", "1"},
        {"map-seconds", "Length of one map (default 45)", "S", "45"},
        {"scenario", "Timed events to play, see above.", "FILE"},
        {"datagram-size", "Largest reply datagram, header included (default 1400)", "N", "1400"},
        {"slots", "sv_maxclients, the democlient's slot included (default 18)", "N", "18"},
        {"hostname", "sv_hostname; may hold colour codes (default ^2Sim ^7Server)", "NAME", "^2Sim ^7Server"},
        {"playlist", "Playlist number of the first map (default 1)", "N", "1"},
        {"map", "First map (default mp_nuked)", "CODE", "mp_nuked"},
        {"ranked", "sv_ranked (default 2)", "N", "2"},
        {"log-path", "URL path of the game log (default /logs/games_mp.log)", "PATH", "/logs/games_mp.log"},
        {"log-file", "Also write the game log to this file.", "FILE"},
        {"rate-limit", "403 to log requests closer than this many seconds (default 0)", "S", "0"},
    };
    parser.addOptions(options);
    // process() handles --help itself and stops the program on an unknown option before any value
    // is read.
    parser.process(app);

    Options o;
    // Ports and seed go into ints first because readNumber writes int; its ranges make sure they
    // fit quint16 and quint32 before the casts below.
    int rcon = 0, http = 0, control = 0, seed = 1, rateLimit = 0;
    // The chain stops at the first bad option, so only that one is reported; exit code 2 is kept
    // for bad arguments, apart from the 1 used for runtime failures.
    if (!readNumber(parser, "rcon-port", 0, 65535, &rcon) || !readNumber(parser, "http-port", 0, 65535, &http)
        || !readNumber(parser, "control-port", 0, 65535, &control) || !readNumber(parser, "bots", 0, 60, &o.bots)
        || !readNumber(parser, "seed", 0, 2147483647, &seed)
        || !readNumber(parser, "map-seconds", 1, 86400, &o.mapSeconds)
        || !readNumber(parser, "datagram-size", 64, 65000, &o.datagramSize)
        || !readNumber(parser, "slots", 2, 64, &o.slots) || !readNumber(parser, "playlist", 1, 57, &o.playlist)
        || !readNumber(parser, "ranked", 0, 2, &o.ranked)
        || !readNumber(parser, "rate-limit", 0, 3600, &rateLimit))
        return 2;
    o.rconPort = quint16(rcon);
    o.httpPort = quint16(http);
    o.controlPort = quint16(control);
    o.seed = quint32(seed);
    o.password = parser.value("password").toLatin1();
    o.hostname = parser.value("hostname").toLatin1();
    o.firstMap = parser.value("map").toLatin1();
    o.logPath = parser.value("log-path").toLatin1();
    // A path without a leading slash gets one, e.g. logs/x.log becomes /logs/x.log, because it is
    // appended directly after the host in the printed log URL.
    if (!o.logPath.startsWith('/'))
        o.logPath.prepend('/');
    o.logFile = parser.value("log-file");
    if (parser.isSet("admin-guid")) {
        o.adminGuid = parser.value("admin-guid").toLatin1();
        // Accepts only a non-empty run of ASCII digits: 8326146 passes, while 12a or an empty
        // value exits with code 2.
        const bool digits = !o.adminGuid.isEmpty()
            && std::all_of(o.adminGuid.begin(), o.adminGuid.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!digits) {
            std::fprintf(stderr, "--admin-guid wants a GUID of digits\n");
            return 2;
        }
    }

    // Installed before the server starts. When a signal arrives, the lambda asks the event loop to
    // quit with code 0.
    zentravo::TerminationSignals watcher;
    if (!watcher.isInstalled()) {
        std::fprintf(stderr, "cannot watch SIGINT/SIGTERM\n");
        return 1;
    }
    QObject::connect(&watcher, &zentravo::TerminationSignals::received, &app, [] { QCoreApplication::exit(0); });

    GameSim sim(o);
    sim.faults().rateLimitSeconds = rateLimit;
    QString error;
    // The scenario is loaded before start(), so a bad file stops the program with its error text
    // before start() runs.
    if (parser.isSet("scenario") && !sim.loadScenario(parser.value("scenario"), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    if (!sim.start(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    // The ports are read back from the sim after start() rather than taken from the options, which
    // may have asked for 0.
    say("ready rcon=" + QByteArray::number(sim.rconPort()) + " http=" + QByteArray::number(sim.httpPort())
        + " control=" + QByteArray::number(sim.controlPort()) + " log=" + sim.logPath());
    // Prints arguments ready to paste into the tool. The password and the log form of the hostname
    // go through shellWord, so blanks do not split them.
    say("configure: --server 127.0.0.1:" + QByteArray::number(sim.rconPort()) + " --password "
        + shellWord(sim.password()) + " --log-url http://127.0.0.1" + sim.logPath() + " --slots "
        + QByteArray::number(sim.slots()) + " --name " + shellWord(logName(sim.hostname())));
    say("log-host 127.0.0.1:" + QByteArray::number(sim.httpPort()));
    // Runs until the signal lambda calls exit(0); that code becomes the process exit status.
    return app.exec();
}
