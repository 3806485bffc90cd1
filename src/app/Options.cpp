#include "app/Options.h"

namespace zentravo {

bool parseHostPort(const QString& text, QString* host, quint16* port)
{
    const qsizetype colon = text.lastIndexOf(u':');
    QString name = colon < 0 ? text : text.left(colon);
    if (colon >= 0) {
        bool ok = false;
        const uint value = text.mid(colon + 1).toUInt(&ok);
        if (!ok || value < 1 || value > 65535)
            return false;
        *port = static_cast<quint16>(value);
    }
    if (name.isEmpty() || name.contains(u' ') || name.contains(u'/'))
        return false;
    *host = name;
    return true;
}

RunOptions parseRunOptions(const QStringList& args)
{
    RunOptions options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == u"--headless") {
            options.headless = true;
        } else if (arg == u"--help" || arg == u"-h") {
            options.help = true;
        } else if (arg == u"--version" || arg == u"-v") {
            options.version = true;
        } else if (arg == u"--home" || arg == u"--log-host") {
            if (i + 1 >= args.size()) {
                options.error = QStringLiteral("%1 needs a value").arg(arg);
                return options;
            }
            const QString value = args[++i];
            if (arg == u"--home") {
                options.home = value;
            } else if (!parseHostPort(value, &options.logHost, &options.logPort)) {
                options.error = QStringLiteral("--log-host wants HOST or HOST:PORT, not \"%1\"").arg(value);
                return options;
            }
        } else {
            options.error = QStringLiteral("unknown argument \"%1\"").arg(arg);
            return options;
        }
    }
    return options;
}

QString usageText()
{
    return QStringLiteral(
        "Usage:\n"
        "  zentravo [--headless] [--home DIR] [--log-host HOST[:PORT]]\n"
        "  zentravo configure --home DIR --server HOST:PORT --password PW --log-url URL --slots N --name NAME\n"
        "\n"
        "Administers a Call of Duty: Black Ops dedicated server over RCON and its game log.\n"
        "\n"
        "Options:\n"
        "  --headless            run without a window; reports go to standard output, message\n"
        "                        boxes to standard error with the safe answer (OK, No, Abort)\n"
        "  --home DIR            the program's folder (Data/Settings.txt, the player database, Logs/);\n"
        "                        created from the defaults on first use. Default: %1\n"
        "  --log-host HOST[:PORT] fetch the game log from this host instead of %2, port 80\n"
        "  --help                show this text\n"
        "  --version             show the version\n"
        "\n"
        "configure writes the server connection into DIR/Data/Settings.txt and exits.\n"
        "\n"
        "Exit status: 0 after an orderly shut-down (also on SIGINT/SIGTERM), 1 bad arguments or an\n"
        "unusable folder, 2 critical error, 3 the server is not configured yet.\n");
}

QString configureHint(const QString& home)
{
    return QStringLiteral(
               "The game server is not configured yet. Configure it with:\n"
               "  zentravo configure --home %1 --server HOST:PORT --password PW --log-url URL --slots N --name NAME\n")
        .arg(home);
}

} // namespace zentravo
