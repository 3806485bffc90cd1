/*
 * Implements the interactive setup command. Arguments become a SetupRequest, and runSetup makes
 * sure the installation folder exists and reads the stored server entry. It asks for each value on
 * the given input, with the stored value as the default. It then runs a ServerCheck on the result
 * inside a local event loop, writing the check's progress lines as they come. The failed or passed
 * signal ends the loop, and only a run without failure reaches the success message. readAnswer
 * supplies the answers and reports the end of input.
 */
#include "app/SetupCommand.h"

#include "app/Options.h"
#include "setup/ServerCheck.h"

#include <QDir>
#include <QEventLoop>

namespace zentravo {

namespace {

CommandOutcome refused(const QString& why)
{
    return refusal(QStringLiteral("setup"), why);
}

// One line of input without its line end; no value at the end of the input.
std::optional<QString> readAnswer(std::FILE* in)
{
    // Reads byte by byte up to a line feed, which is not stored.
    QByteArray line;
    int c = 0;
    while ((c = std::fgetc(in)) != EOF && c != '\n')
        line.append(char(c));
    // End of input with nothing read means no answer; a last line without a line feed is still
    // returned.
    if (c == EOF && line.isEmpty())
        return std::nullopt;
    // A "\r\n" line end leaves a trailing carriage return, which is dropped here.
    if (line.endsWith('\r'))
        line.chop(1);
    // fromLocal8Bit decodes the bytes with the system's locale encoding.
    return QString::fromLocal8Bit(line);
}

} // namespace

SetupRequest parseSetupArguments(const QStringList& args, QString* error)
{
    SetupRequest request;
    const CommandArguments scanned = scanArguments(args, {QStringLiteral("--home"), QStringLiteral("--log-host")});
    // Help wins over every other problem; with --help the rest of the arguments is not examined.
    request.help = scanned.help;
    if (scanned.help)
        return request;
    // A scan error takes precedence over a stray positional argument, and either one skips the
    // --log-host check below.
    if (!scanned.error.isEmpty())
        *error = scanned.error;
    else if (!scanned.positional.isEmpty())
        *error = QStringLiteral("takes no arguments besides --home, got \"%1\"").arg(scanned.positional.first());
    // home is filled even when *error is set; the caller decides by looking at *error.
    request.home = scanned.home();
    const QString logHost = scanned.values.value(QStringLiteral("--log-host"));
    // error is dereferenced here, so callers must pass a non-null pointer. A bad --log-host is
    // reported only when nothing else went wrong.
    if (error->isEmpty() && scanned.values.contains(QStringLiteral("--log-host"))
        && !parseHostPort(logHost, &request.logHost, &request.logPort))
        *error = QStringLiteral("--log-host wants HOST or HOST:PORT, not \"%1\"").arg(logHost);
    return request;
}

CommandOutcome runSetup(const SetupRequest& request, Clock& clock, std::FILE* in,
                        const std::function<void(const QString&)>& out)
{
    // An empty home means Installation::defaultHome(). Either one is made absolute, so the
    // messages and the check name the same full path.
    const Installation install{QDir(request.home.isEmpty() ? Installation::defaultHome() : request.home).absolutePath()};
    bool created = false;
    QString error;
    if (!install.ensureCreated(&created, &error))
        return refused(error);
    if (created)
        out(QStringLiteral("Created a new installation in %1 from the default settings\n").arg(install.home));
    // The stored entry gives each question its default, and a value is replaced only by a
    // non-blank answer.
    ServerEntry entry = storedServerEntry(install.settingsPath());

    // For the password the prompt shows "keep" instead of the stored value, and an empty stored
    // password shows no default at all.
    const auto ask = [&](const QString& label, QString& value, bool secret) {
        const QString shown = secret ? (value.isEmpty() ? QString() : QStringLiteral("keep")) : value;
        out(shown.isEmpty() ? label + QStringLiteral(": ") : QStringLiteral("%1 [%2]: ").arg(label, shown));
        const auto answer = readAnswer(in);
        // At end of input a line feed is written, so the next prompt or message starts on its own
        // line; the value is kept.
        if (!answer)
            out(QStringLiteral("\n"));
        // Ordinary answers are trimmed. A secret answer is taken as typed, so spaces in or around
        // a password survive, but a blank answer still keeps the old value.
        if (answer && !answer->trimmed().isEmpty())
            value = secret ? *answer : answer->trimmed();
    };
    // The questions come in this order and each reads one line, so piped input must give name,
    // address, port, password and log URL one per line.
    ask(QStringLiteral("Server Name"), entry.displayName, false);
    ask(QStringLiteral("Ip"), entry.address, false);
    ask(QStringLiteral("Port"), entry.port, false);
    ask(QStringLiteral("Rcon Password"), entry.password, true);
    ask(QStringLiteral("Log File URL"), entry.logUrl, false);

    ServerCheck check(clock);
    check.setSettingsPath(install.settingsPath());
    if (!request.logHost.isEmpty())
        check.setLogHostOverride(request.logHost, request.logPort);
    QEventLoop loop;
    std::optional<CheckFailure> failure;
    bool done = false;
    // Lines with the Bad tone get a "! " prefix; all others are written as they come.
    QObject::connect(&check, &ServerCheck::progress, &loop, [&](const QString& line, CheckTone tone) {
        out((tone == CheckTone::Bad ? QStringLiteral("! ") : QString()) + line + u'\n');
    });
    QObject::connect(&check, &ServerCheck::failed, &loop, [&](const CheckFailure& why) {
        failure = why;
        done = true;
        loop.quit();
    });
    QObject::connect(&check, &ServerCheck::passed, &loop, [&] {
        done = true;
        loop.quit();
    });
    // start may emit failed or passed before it returns. done records that, because a quit sent
    // before the loop runs would leave exec waiting for a signal that has already gone.
    check.start(entry);
    if (!done)
        loop.exec();
    // The failure's title and text go into one line, with the closing note that nothing was
    // written.
    if (failure)
        return refused(QStringLiteral("%1: %2 Nothing was written.").arg(failure->title, failure->text));
    CommandOutcome outcome;
    // The host name comes from the check's findings, that is from what the server reported, while
    // the address and port are the answers given.
    outcome.out = QStringLiteral("Saved the server %1 (%2:%3) in %4\n")
                      .arg(check.findings().hostName, entry.address, entry.port, install.settingsPath());
    return outcome;
}

QString setupUsageText()
{
    return QStringLiteral(
        "Usage:\n"
        "  zentravo setup [--home DIR] [--log-host HOST[:PORT]]\n"
        "\n"
        "Sets up the game server's connection as the window's setup wizard does, in a terminal.\n"
        "Asks for the server name, address, port, RCON password and the http:// address of the\n"
        "game log, one per line, each with the stored value as default (an empty answer keeps it).\n"
        "Then checks them: RCON login by \"serverinfo\" (host name, slot count, ranked state), the\n"
        "server's map and game-type exclusions, and one fetch of the game log. Only when every\n"
        "check passed is [Server Settings] of DIR/Data/Settings.txt written.\n"
        "A log address that is not http:// is refused before anything is sent.\n"
        "\n"
        "Options:\n"
        "  --home DIR            the program's folder (default: the per-user folder; created from\n"
        "                        the defaults when it holds no settings yet)\n"
        "  --log-host HOST[:PORT] fetch the game log from this host, whatever host the URL names\n"
        "  --help                show this text\n"
        "\n"
        "Exit status: 0 checked and saved; 2 refused or a check failed (the reason is on standard\n"
        "  error), the server settings are unchanged.\n");
}

} // namespace zentravo
