/*
 * Parses the main program's command line into RunOptions and builds the usage and hint texts
 * printed for it and for configure. parseRunOptions walks the arguments once and stops at the
 * first problem. It reports that problem in the error field and leaves the other fields as far as
 * they were filled. parseHostPort serves --log-host here and is also called by the setup command.
 * The text functions only build strings; usageText leaves placeholders for its caller to fill.
 */
#include "app/Options.h"

namespace zentravo {

bool parseHostPort(const QString& text, QString* host, quint16* port)
{
    // The final colon splits host from port: "game.host:28960" gives host "game.host" and port
    // 28960, and text without a colon is the host as a whole.
    const qsizetype colon = text.lastIndexOf(u':');
    QString name = colon < 0 ? text : text.left(colon);
    // Without a colon *port is left untouched, so the caller's default stands (80 in RunOptions).
    if (colon >= 0) {
        bool ok = false;
        // An empty port, as in "host:", fails ok; "host:0" and "host:70000" fail the range check
        // and leave both outputs unwritten.
        const uint value = text.mid(colon + 1).toUInt(&ok);
        if (!ok || value < 1 || value > 65535)
            return false;
        *port = static_cast<quint16>(value);
    }
    // The host must be non-empty and hold no space or slash. ":28960" has already set *port to
    // 28960 when it fails here on the empty host, so the port output can change even when false is
    // returned.
    if (name.isEmpty() || name.contains(u' ') || name.contains(u'/'))
        return false;
    *host = name;
    return true;
}

RunOptions parseRunOptions(const QStringList& args)
{
    RunOptions options;
    // An index loop rather than range-for, because options that take a value consume the next
    // argument through ++i.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Flags may repeat; each occurrence just sets the field to true again.
        if (arg == u"--headless") {
            options.headless = true;
        } else if (arg == u"--help" || arg == u"-h") {
            options.help = true;
        } else if (arg == u"--version" || arg == u"-v") {
            options.version = true;
        } else if (arg == u"--home" || arg == u"--log-host") {
            // A value option given as the last argument, such as a trailing "--home", becomes an
            // error instead of reading past the end of the list.
            if (i + 1 >= args.size()) {
                options.error = QStringLiteral("%1 needs a value").arg(arg);
                return options;
            }
            const QString value = args[++i];
            // A repeated --home simply overwrites the earlier one, so the last one given wins.
            if (arg == u"--home") {
                // An empty folder name would quietly mean the default folder.
                if (value.trimmed().isEmpty()) {
                    options.error = QStringLiteral("--home needs a folder, not an empty name");
                    return options;
                }
                options.home = value;
            } else if (!parseHostPort(value, &options.logHost, &options.logPort)) {
                options.error = QStringLiteral("--log-host wants HOST or HOST:PORT, not \"%1\"").arg(value);
                return options;
            }
        } else {
            // Anything not matched above, a plain word included, ends parsing with this error.
            options.error = QStringLiteral("unknown argument \"%1\"").arg(arg);
            return options;
        }
    }
    return options;
}

QString usageText()
{
    // The returned text still holds %1 (the default folder) and %2 (the log host used for a bare
    // path); the caller has to fill both with arg() before printing.
    return QStringLiteral(
        "Usage:\n"
        "  zentravo [--headless] [--home DIR] [--log-host HOST[:PORT]]\n"
        "  zentravo configure --home DIR --server HOST:PORT --password PW --log-url URL --slots N --name NAME\n"
        "  zentravo setgroup [--home DIR] [--name NAME] GUID GROUP\n"
        "  zentravo unban [--home DIR] GUID [GROUP]\n"
        "  zentravo players [--home DIR] [--group GROUP] [--name PIECE]\n"
        "  zentravo setup [--home DIR] [--log-host HOST[:PORT]]\n"
        "\n"
        "Administers a Call of Duty: Black Ops dedicated server over RCON and its game log.\n"
        "\n"
        "Options:\n"
        "  --headless            run without a window; reports go to standard output, message\n"
        "                        boxes to standard error with the safe answer (OK, No, Abort)\n"
        "  --home DIR            the program's folder (Data/Settings.txt, the player database, Logs/);\n"
        "                        created from the defaults on first use. Default: %1\n"
        "  --log-host HOST[:PORT] fetch the game log from this host, whatever host the Log URL names\n"
        "                        (without it: the Log URL's host, or %2 for a bare path)\n"
        "  --help                show this text\n"
        "  --version             show the version\n"
        "\n"
        "configure writes the server connection into DIR/Data/Settings.txt and exits.\n"
        "setgroup puts a player (by GUID) into a group in the player database and exits: GROUP is a\n"
        "group of the settings (any letter case), Owner, Banned or Default; the record is added when\n"
        "the GUID has none (named NAME, default empty). Exit status 0 done, 2 refused, nothing written.\n"
        "unban lifts a ban: the banned record of GUID goes into GROUP (default Default) and the game\n"
        "server is sent unbanuser \"NAME\". Exit status 0 done, 2 refused (nothing written or sent),\n"
        "3 the record was changed but the server did not answer (the line to type by hand is shown).\n"
        "players prints the player database as tab-separated text, by ID, filtered by group and by a\n"
        "piece of the name. Exit status 0 done, 2 refused.\n"
        "setup asks for the server connection in the terminal, each value with the stored one as default,\n"
        "checks it against the game server and its log, and saves it only when every check passed.\n"
        "Exit status 0 saved, 2 refused or a check failed (nothing written).\n"
        "\"zentravo setgroup --help\" (unban, players, setup) says more.\n"
        "\n"
        "Exit status: 0 after an orderly shut-down (also on SIGINT/SIGTERM), 1 bad arguments or an\n"
        "unusable folder, 2 critical error, 3 the server is not configured yet.\n");
}

QString configureUsageText()
{
    // Unlike usageText, this text has no placeholders and can be printed as it is.
    return QStringLiteral(
        "Usage:\n"
        "  zentravo configure --home DIR --server HOST:PORT --password PW --log-url URL --slots N --name NAME\n"
        "\n"
        "Writes the game server's connection into DIR/Data/Settings.txt ([Server Settings]) and exits;\n"
        "the folder is created from the defaults when it holds no settings yet. Every option is required.\n"
        "\n"
        "Options:\n"
        "  --home DIR            the program's folder\n"
        "  --server HOST:PORT    the game server's address and UDP port\n"
        "  --password PW         the RCON password\n"
        "  --log-url URL         the http:// address of the server's game log\n"
        "  --slots N             the server's slot count, 1 to 50\n"
        "  --name NAME           your name for the server (shown in the title and welcome messages)\n"
        "  --help                show this text\n"
        "\n"
        "Values must be Windows-1252 text without line breaks or \" = \".\n"
        "Exit status: 0 written, 1 bad arguments or the settings file could not be written.\n");
}

// arg() fills both %1 places with the same folder, so both suggested commands name the same home.
QString configureHint(const QString& home)
{
    return QStringLiteral(
               "The game server is not configured yet. Configure it with:\n"
               "  zentravo configure --home %1 --server HOST:PORT --password PW --log-url URL --slots N --name NAME\n"
               "or answer its questions, checked against the server, with:\n"
               "  zentravo setup --home %1\n")
        .arg(home);
}

} // namespace zentravo
