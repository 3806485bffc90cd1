/*
 * Finds and prepares the program folder and turns "configure" arguments into its server settings.
 * parseConfigureArguments validates the options into a ServerBlockRequest and reports only the
 * first problem. writeServerBlock then has Installation create the folder from the shipped
 * defaults when it holds no settings file. It reads the current server block through SettingsFile
 * and rewrites its nine lines, keeping the last two values. displayName reads one value from the
 * file without creating it.
 */
#include "core/Installation.h"

#include "core/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace zentravo {

QString Installation::defaultHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/zentravo");
}

bool Installation::ensureCreated(bool* created, QString* error) const
{
    *created = false;
    // An existing settings file counts as a set-up folder; Data and Logs are not checked or
    // created again.
    if (QFile::exists(settingsPath()))
        return true;
    if (!QDir().mkpath(dataDir()) || !QDir().mkpath(logsDir())) {
        *error = QStringLiteral("Cannot create the folders Data and Logs in %1").arg(home);
        return false;
    }
    // A Qt resource built into the program, so a fresh folder gets the defaults with no file
    // beside the program.
    QFile shipped(QStringLiteral(":/defaults/Settings.txt"));
    if (!shipped.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("The shipped default settings are missing from this build");
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves no half-written settings.
    QSaveFile target(settingsPath());
    const QByteArray bytes = shipped.readAll();
    if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size() || !target.commit()) {
        *error = QStringLiteral("Cannot write %1: %2").arg(settingsPath(), target.errorString());
        return false;
    }
    *created = true;
    return true;
}

QString Installation::displayName() const
{
    SettingsFile file(settingsPath());
    QFile probe(settingsPath());
    // Checked before reading, because readLines creates a missing file and this lookup must not
    // leave an empty settings file behind.
    if (!probe.exists())
        return {};
    const auto lines = file.readLines();
    if (!lines)
        return {};
    for (const QString& line : *lines) {
        // The first line holding the text anywhere wins.
        if (line.contains(u"Server DName")) {
            const qsizetype at = line.indexOf(QLatin1String(SettingsFile::Separator));
            // Everything from three characters past the separator's start is kept, including any
            // later separator, unlike valueOf.
            return at < 0 ? QString() : line.mid(at + 3);
        }
    }
    return {};
}

ServerBlockRequest parseConfigureArguments(const QStringList& args, QString* error)
{
    ServerBlockRequest request;
    QString server;
    QString slots;
    bool havePassword = false;
    // Options come in pairs: each one consumes the next argument as its value, whatever it looks
    // like, and a repeated option keeps its last value.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& option = args[i];
        if (i + 1 >= args.size()) {
            *error = QStringLiteral("%1 needs a value").arg(option);
            return request;
        }
        const QString value = args[++i];
        if (option == u"--home")
            request.home = value;
        else if (option == u"--server")
            server = value;
        else if (option == u"--password") {
            request.password = value;
            havePassword = true;
        } else if (option == u"--log-url")
            request.logUrl = value;
        else if (option == u"--slots")
            slots = value;
        else if (option == u"--name")
            request.name = value;
        else {
            *error = QStringLiteral("Unknown option %1").arg(option);
            return request;
        }
    }
    // The last colon splits host from port: "::1:28960" gives host "::1" and port 28960. A leading
    // colon (":28960") or no colon leaves portOk false and fails below.
    const qsizetype colon = server.lastIndexOf(u':');
    bool portOk = false;
    if (colon > 0)
        request.port = server.mid(colon + 1).toInt(&portOk);
    request.host = colon > 0 ? server.left(colon) : server;
    bool slotsOk = false;
    // An empty or non-numeric --slots leaves slotsOk false.
    request.slots = slots.toInt(&slotsOk);
    const QUrl url(request.logUrl, QUrl::StrictMode);

    // Only the first failing check is reported; the request is returned either way, so the caller
    // must test *error, which is expected to be empty on entry.
    if (request.home.isEmpty())
        *error = QStringLiteral("--home DIR is required");
    else if (server.isEmpty() || request.host.isEmpty() || !portOk || request.port < 1 || request.port > 65535)
        *error = QStringLiteral("--server must be HOST:PORT with a port from 1 to 65535");
    else if (!havePassword || request.password.isEmpty())
        *error = QStringLiteral("--password PW is required");
    else if (!url.isValid() || url.scheme() != u"http" || url.host().isEmpty())
        *error = QStringLiteral("--log-url must be an http:// address of the game log");
    else if (!slotsOk || request.slots < 1 || request.slots > 50)
        *error = QStringLiteral("--slots must be a number from 1 to 50");
    else if (request.name.trimmed().isEmpty())
        *error = QStringLiteral("--name NAME is required");
    else if (request.name == u"FIRST")
        *error = QStringLiteral("--name FIRST is reserved for an unconfigured server");
    else {
        // Only the text values are checked; port and slots are already numbers.
        for (const QString& value : {request.host, request.password, request.logUrl, request.name}) {
            if (value.contains(u'\r') || value.contains(u'\n') || value.contains(QLatin1String(SettingsFile::Separator)))
                *error = QStringLiteral("Values cannot hold line breaks or \" = \"");
            else if (!SettingsFile::representable(value))
                *error = QStringLiteral("\"%1\" holds characters that Windows-1252 cannot store").arg(value);
            // Stops at the first bad value so that its message is the one kept.
            if (!error->isEmpty())
                break;
        }
    }
    return request;
}

bool writeServerBlock(const ServerBlockRequest& request, QString* error)
{
    const Installation install{request.home};
    bool created = false;
    // A missing folder is created and filled with the shipped settings first, so the block can be
    // read below.
    if (!install.ensureCreated(&created, error))
        return false;
    SettingsFile file(install.settingsPath());
    QString failure;
    // Keeps the last message SettingsFile reports; the lambda holds failure by reference, which
    // stays valid because file does not outlive this function.
    file.setErrorReporter([&failure](const QString& message) { failure = message; });
    // Lines 8 and 9 (map and game-type exclusions) belong to the operator.
    QString reason;
    const auto block = file.readServerBlock(&reason);
    if (!block) {
        *error = failure.isEmpty() ? QStringLiteral("%1: %2").arg(install.settingsPath(), reason) : failure;
        return false;
    }
    // The file's order: host, port, password, the name on two lines, log address, slots, then the
    // two values already in the file.
    const QStringList values = {request.host,    QString::number(request.port), request.password,
                                request.name,    request.name,                  request.logUrl,
                                QString::number(request.slots), block->values[7], block->values[8]};
    if (!file.writeServerBlock(values)) {
        *error = failure;
        return false;
    }
    return true;
}

} // namespace zentravo
