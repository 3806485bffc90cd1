/*
 * Checks a server entry before it is saved: entryProblem validates the typed values, then start
 * runs the live steps in order. An RCON serverinfo login yields host name, slot count and ranked
 * flag; after a pause each, the map and gametype exclusion variables are queried; last, an HTTP
 * GET fetches the log's tail. The first failure emits failed and resets everything; on success the
 * server block is written when settingsPath_ is set, then passed is emitted. One timeout timer
 * covers whichever request is outstanding.
 */
#include "setup/ServerCheck.h"

#include "core/Clock.h"
#include "core/Cp1252.h"
#include "core/NetworkText.h"
#include "core/SettingsFile.h"
#include "core/Version.h"
#include "link/RconDatagram.h"
#include "logfeed/HttpAnswer.h"
#include "logfeed/LogDownloader.h"

#include <QHostInfo>
#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUdpSocket>

namespace zentravo {

namespace {

// The answer reader is given 64 KiB for both of its limits.
constexpr qsizetype LogAnswerBytes = 64 * 1024;

const QString RconFailed = QStringLiteral("Error Connecting to RCON - check server info");
const QString BadLogUrl = QStringLiteral("Invalid GameServer Log URL!");

// A reply datagram as text: the header, colour codes ^0..^9, 0xFF and 0x01
// removed, the "print" line dropped, one line per element.
QStringList replyLines(const QByteArray& datagram)
{
    static const QRegularExpression colour(QStringLiteral("\\^[0-9]"));
    QString text = cp1252::decode(datagram.mid(4));
    text.remove(QChar(0xFF));
    text.remove(QChar(0x01));
    text.remove(colour);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    // Only a first line that trims to "print" is dropped; every other line keeps its blanks.
    if (!lines.isEmpty() && lines.first().trimmed() == u"print")
        lines.removeFirst();
    return lines;
}

// A value learnt from the server as the settings file can hold it on one line.
QString storable(QString value)
{
    value = SettingsFile::cleanValue(value);
    // The settings separator " = " becomes "=", so a learnt value cannot split its line: "a = b"
    // is stored as "a=b".
    value.replace(QLatin1String(SettingsFile::Separator), QStringLiteral("="));
    return value.trimmed();
}

// The quoted value of a server variable's answer: "NAME" is: "VALUE" default: "...".
QString variableValue(const QStringList& lines)
{
    for (const QString& line : lines) {
        const qsizetype is = line.indexOf(QLatin1String(" is: \""));
        if (is < 0)
            continue;
        // 6 is the length of ` is: "`; the value runs to the next quote, or to the line's end when
        // none follows, and the first line that matches wins.
        const qsizetype from = is + 6;
        const qsizetype to = line.indexOf(u'"', from);
        return storable(line.mid(from, to < 0 ? -1 : to - from));
    }
    return {};
}

bool fitsSettingsLine(const QString& value)
{
    // A value passes only without the separator, without line breaks and with every character
    // representable in the settings file.
    return !value.contains(QLatin1String(SettingsFile::Separator)) && !value.contains(u'\r')
        && !value.contains(u'\n') && SettingsFile::representable(value);
}

} // namespace

ServerEntry storedServerEntry(const QString& settingsPath)
{
    // These defaults come back whenever the file holds no server block.
    ServerEntry entry{QStringLiteral("TDM"), QStringLiteral("127.0.0.1"), QStringLiteral("3074"), {}, {}};
    const auto block = SettingsFile(settingsPath).readServerBlock();
    if (!block)
        return entry;
    const QStringList& v = block->values;
    // The indices follow serverBlock's order; v[3], the host name the server reported, is not part
    // of an entry, and a display name of FIRST comes back empty.
    entry.address = v[0];
    entry.port = v[1];
    entry.password = v[2];
    entry.displayName = v[4] == u"FIRST" ? QString() : v[4];
    entry.logUrl = v[5];
    return entry;
}

ServerCheck::ServerCheck(Clock& clock, QObject* parent) : QObject(parent), clock_(clock)
{
    timeout_ = clock_.createTimer(TimeoutMs, true, [this] { timedOut(); });
    // The pause timer sends whichever exclusion query matches the current step, as a non-login
    // request.
    queryPause_ = clock_.createTimer(QueryPauseMs, true, [this] {
        sendRcon(step_ == Step::MapExclusion ? QStringLiteral("playlist_excludeMap")
                                             : QStringLiteral("playlist_excludeGametype"),
                 false);
    });
}

ServerCheck::~ServerCheck() = default;

std::optional<CheckFailure> ServerCheck::entryProblem(const ServerEntry& entry)
{
    // The URL is cleaned and trimmed the same way start stores it, so the check sees the stored
    // text.
    const QString url = SettingsFile::cleanValue(entry.logUrl).trimmed();
    const bool http = url.startsWith(u"http://", Qt::CaseInsensitive);
    // A bare path would quietly go to the build's log host.
    if (!http || url.size() <= 7 || url.at(7) == u'/'
        || !LogDownloader::resolveLogAddress(url, QLatin1String(DefaultLogHost)))
        return CheckFailure{QStringLiteral("Invalid URL"), QStringLiteral("Check GameServer Log URL!")};
    if (entry.displayName.trimmed().isEmpty())
        return CheckFailure{QStringLiteral("Server Name"), QStringLiteral("Enter a name for the server.")};
    if (entry.displayName.trimmed() == u"FIRST")
        return CheckFailure{QStringLiteral("Server Name"),
                            QStringLiteral("The name FIRST is kept for a server that is not set up yet.")};
    if (entry.address.trimmed().isEmpty())
        return CheckFailure{QStringLiteral("Error"), QStringLiteral("Enter the server's address.")};
    bool ok = false;
    // Blanks around the port are ignored; "0", "70000" or a non-number fails.
    const int port = entry.port.trimmed().toInt(&ok);
    if (!ok || port < 1 || port > 65535)
        return CheckFailure{QStringLiteral("Error"), QStringLiteral("The port must be a number from 1 to 65535.")};
    // All four values will be written to the settings file, so each must fit on one line of it.
    for (const QString& value : {entry.displayName, entry.address, entry.password, url}) {
        if (!fitsSettingsLine(value))
            return CheckFailure{QStringLiteral("Error"),
                                QStringLiteral("\"%1\" cannot be stored: it holds \" = \", a line break or a "
                                               "character outside Windows-1252.")
                                    .arg(value)};
    }
    return std::nullopt;
}

void ServerCheck::start(const ServerEntry& entry)
{
    // Resetting first drops any earlier check's sockets and timers and invalidates its pending
    // host lookup.
    reset();
    entry_ = entry;
    entry_.logUrl = SettingsFile::cleanValue(entry.logUrl).trimmed();
    entry_.displayName = entry.displayName.trimmed();
    entry_.address = entry.address.trimmed();
    entry_.port = entry.port.trimmed();
    findings_ = {};
    // Validation runs on the trimmed copy, so what is checked is what is later stored.
    if (const auto problem = entryProblem(entry_)) {
        Q_EMIT failed(*problem);
        return;
    }
    // The cast cannot truncate: entryProblem has proved the port lies in 1..65535.
    port_ = quint16(entry_.port.toInt());
    setStep(Step::Login);
    Q_EMIT progress(QStringLiteral("Testing Connection..."), CheckTone::Plain);
    timeout_->start();
    // The lookup callback captures this generation; any reset or new start increments generation_,
    // so a late answer to an old lookup is ignored.
    const int generation = ++generation_;
    // A literal address needs no lookup and is queried at once.
    if (address_.setAddress(entry_.address)) {
        sendRcon(QStringLiteral("serverinfo"), true);
        return;
    }
    QHostInfo::lookupHost(entry_.address, this, [this, generation](const QHostInfo& info) {
        if (generation != generation_ || step_ != Step::Login)
            return;
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
            fail(QStringLiteral("Error"), RconFailed, cleanNetworkText(info.errorString()));
            return;
        }
        address_ = info.addresses().first();
        sendRcon(QStringLiteral("serverinfo"), true);
    });
}

void ServerCheck::cancel()
{
    reset();
}

QStringList ServerCheck::serverBlock() const
{
    // The order is that of the settings file's server block, which storedServerEntry reads back by
    // index.
    return {entry_.address,           entry_.port,       entry_.password,
            findings_.hostName,       entry_.displayName, entry_.logUrl,
            QString::number(findings_.slots), findings_.mapExclusions, findings_.gametypeExclusions};
}

void ServerCheck::setStep(Step step)
{
    if (step_ == step)
        return;
    step_ = step;
    Q_EMIT stepChanged(step);
}

void ServerCheck::fail(const QString& title, const QString& text, const QString& report)
{
    // An optional report goes out as a bad progress line before the failure, such as a socket's
    // error text.
    if (!report.isEmpty())
        Q_EMIT progress(report, CheckTone::Bad);
    reset();
    Q_EMIT failed({title, text});
}

void ServerCheck::reset()
{
    ++generation_;
    timeout_->stop();
    queryPause_->stop();
    if (rcon_) {
        rcon_->disconnect(this);
        rcon_.release()->deleteLater(); // we may be inside one of its signals
    }
    if (log_) {
        log_->disconnect(this);
        log_->abort();
        log_.release()->deleteLater();
    }
    // Ending at Idle makes a lookup callback still in flight return without acting.
    reader_.reset();
    setStep(Step::Idle);
}

void ServerCheck::sendRcon(const QString& command, bool login)
{
    // A fresh endpoint for every request, as the game server expects.
    if (rcon_) {
        rcon_->disconnect(this);
        rcon_.release()->deleteLater();
    }
    rcon_ = std::make_unique<QUdpSocket>();
    connect(rcon_.get(), &QUdpSocket::readyRead, this, &ServerCheck::readRcon);
    if (login)
        Q_EMIT progress(QStringLiteral("Connected to RCON... Sending Password"), CheckTone::Plain);
    // The login flag only picks which failure text a send error gives.
    if (rcon_->writeDatagram(rcon::buildRequest(entry_.password, command), address_, port_) < 0) {
        const QString why = cleanNetworkText(rcon_->errorString());
        if (login)
            fail(QStringLiteral("Error"), RconFailed, why);
        else
            fail(QStringLiteral("Error!"), QStringLiteral("Connection Error - Try again!"), why);
        return;
    }
    timeout_->start();
}

void ServerCheck::readRcon()
{
    while (rcon_ && rcon_->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = rcon_->receiveDatagram();
        // Only the server asked may answer.
        if (!datagram.isValid() || datagram.senderPort() != port_
            || !datagram.senderAddress().isEqual(address_, QHostAddress::TolerantConversion)
            || !rcon::isReply(datagram.data()))
            continue;
        // The timer stops for any accepted reply, even one arriving at a step that does not read
        // it.
        timeout_->stop();
        const QStringList lines = replyLines(datagram.data());
        if (step_ == Step::Login)
            handleLogin(lines.join(u'\n'));
        else if (step_ == Step::MapExclusion || step_ == Step::GametypeExclusion)
            handleExclusion(lines.join(u'\n'));
        return; // one answer per request; the endpoint is done
    }
}

void ServerCheck::handleLogin(const QString& text)
{
    // The check ignores letter case and blanks at the start of the reply.
    if (text.trimmed().startsWith(u"Invalid password", Qt::CaseInsensitive)) {
        fail(QStringLiteral("Error"), QStringLiteral("Invalid RCON Password!"));
        return;
    }
    Q_EMIT progress(QStringLiteral("RCON Login Success!"), CheckTone::Good);
    QString slots;
    // Each line splits at its first blank into key and value, so "sv_maxclients 18" gives key
    // sv_maxclients and value "18"; a later line with the same key overrides an earlier one.
    for (const QString& line : text.split(u'\n')) {
        const QString trimmed = line.trimmed();
        const qsizetype blank = trimmed.indexOf(u' ');
        const QString key = blank < 0 ? trimmed : trimmed.left(blank);
        const QString value = blank < 0 ? QString() : trimmed.mid(blank + 1).trimmed();
        if (key == u"sv_maxclients")
            slots = value;
        else if (key == u"sv_hostname")
            findings_.hostName = storable(value);
        else if (key == u"sv_ranked")
            findings_.ranked = value;
    }
    bool ok = false;
    findings_.slots = slots.toInt(&ok);
    // Login counts as failed unless the host name, the ranked flag and a slot count of at least 1
    // were all found; a missing or non-numeric slot count leaves ok false.
    if (findings_.hostName.isEmpty() || findings_.ranked.isEmpty() || !ok || findings_.slots < 1) {
        fail(QStringLiteral("Error"), QStringLiteral("An error was detecting while connecting to RCON! Check the password"));
        return;
    }
    Q_EMIT progress(QStringLiteral("Server Name: ") + findings_.hostName, CheckTone::Plain);
    // Any value other than "2" only warns; the check goes on.
    if (findings_.ranked != u"2")
        Q_EMIT progress(QStringLiteral("Warning this mod has only been tested on ranked servers!"), CheckTone::Bad);
    setStep(Step::MapExclusion);
    // The pause delays the map exclusion query; the pause timer picks its command from step_.
    queryPause_->start();
}

void ServerCheck::handleExclusion(const QString& text)
{
    const QString value = variableValue(text.split(u'\n'));
    if (step_ == Step::MapExclusion) {
        // Anything but a list of map codes (an unset variable, an error) is no exclusion.
        findings_.mapExclusions = value.startsWith(u"mp") ? value : QString();
        Q_EMIT progress(QStringLiteral("Checking Default Maps..."), CheckTone::Plain);
        setStep(Step::GametypeExclusion);
        queryPause_->start();
        return;
    }
    Q_EMIT progress(QStringLiteral("Checking Gametypes..."), CheckTone::Plain);
    // The gametype value is kept as read, even when empty, unlike the map value above.
    findings_.gametypeExclusions = value;
    // The RCON socket is released here because no further queries follow.
    if (rcon_) {
        rcon_->disconnect(this);
        rcon_.release()->deleteLater();
    }
    Q_EMIT progress(QStringLiteral("Server Information Read!"), CheckTone::Good);
    startLogTest();
}

void ServerCheck::startLogTest()
{
    setStep(Step::LogUrl);
    Q_EMIT progress(QStringLiteral("Checking Logs URL..."), CheckTone::Plain);
    const auto address = LogDownloader::resolveLogAddress(entry_.logUrl, QLatin1String(DefaultLogHost), overrideHost_,
                                                          overridePort_);
    if (!address) { // refused before the first step; kept for safety
        fail(QStringLiteral("Invalid URL"), QStringLiteral("Check GameServer Log URL!"));
        return;
    }
    // Cleared so that readLog accepts data for this new request.
    logAnswered_ = false;
    reader_ = std::make_unique<HttpAnswerReader>(LogAnswerBytes, LogAnswerBytes);
    log_ = std::make_unique<QTcpSocket>();
    QTcpSocket* socket = log_.get();
    // An IPv6 host is bracketed in the Host line and the port added only when it is not 80: host
    // ::1 on port 8080 gives "[::1]:8080".
    QString hostLine = address->host.contains(u':') ? u'[' + address->host + u']' : address->host;
    if (address->port != 80)
        hostLine += u':' + QString::number(address->port);
    // The Range header asks for the last LogTailBytes bytes of the log rather than the whole file.
    const QByteArray request = cp1252::encode(QStringLiteral("GET %1 HTTP/1.1\r\nHost: %2\r\nRange: bytes=-%3 \r\n"
                                                             "User-Agent: Zentravo %4.%5\r\n\r\n")
                                                  .arg(address->path, hostLine)
                                                  .arg(LogTailBytes)
                                                  .arg(VersionMajor)
                                                  .arg(VersionMinor));
    // The request is written only once connected; log_ is checked because a reset may have
    // released it by then.
    connect(socket, &QTcpSocket::connected, this, [this, request] {
        if (log_)
            log_->write(request);
    });
    connect(socket, &QTcpSocket::readyRead, this, [this] { readLog(false); });
    connect(socket, &QTcpSocket::disconnected, this, [this] { readLog(true); });
    // The host closing the connection ends the answer instead of failing it; any other error fails
    // only while no answer has been taken.
    connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError) {
            readLog(true);
            return;
        }
        if (log_ && !logAnswered_)
            fail(QStringLiteral("Error"), cleanNetworkText(log_->errorString()));
    });
    timeout_->start();
    socket->connectToHost(address->host, address->port);
}

void ServerCheck::readLog(bool closed)
{
    // Once an answer is taken, later reads and the closing are ignored, so finishLog runs once per
    // request.
    if (!log_ || !reader_ || logAnswered_)
        return;
    const QByteArray data = log_->readAll();
    if (!data.isEmpty())
        reader_->feed(data);
    if (closed)
        reader_->close();
    // An incomplete answer waits for more data unless the connection has closed, in which case
    // finishLog judges whatever arrived.
    if (reader_->answer().state == HttpAnswer::State::Incomplete && !closed)
        return;
    logAnswered_ = true;
    finishLog();
}

void ServerCheck::finishLog()
{
    timeout_->stop();
    const HttpAnswer& answer = reader_->answer();
    const int code = answer.statusCode;
    // The parser's problem text is shown only when the head arrived; a connection that closed with
    // no head gets its own report.
    if (answer.state == HttpAnswer::State::Malformed || !answer.headComplete) {
        fail(QStringLiteral("Error"), BadLogUrl,
             QStringLiteral("Log URL problem - ")
                 + (answer.headComplete ? answer.problem : QStringLiteral("the log host sent no answer")));
        return;
    }
    if (code == 404) {
        fail(QStringLiteral("Error"), BadLogUrl, QStringLiteral("Invalid GameServer URL - please fix!"));
        return;
    }
    if (code == 400) {
        fail(QStringLiteral("Error"), BadLogUrl, QStringLiteral("Invalid GameServer URL - Error 400 (Bad Request)"));
        return;
    }
    // Only a real answer proves the address; an error page, however long, does not.
    if (code < 200 || code > 299) {
        // A 2xx status, such as 206 for the requested range, passes; for any other status a body
        // containing "Please wait" turns the failure into a retry message.
        if (cp1252::decode(answer.body).contains(u"Please wait"))
            fail(QStringLiteral("Error"), QStringLiteral("Game logs unavailable - try again in 10 seconds!"));
        else
            fail(QStringLiteral("Error"), BadLogUrl, QStringLiteral("Log URL problem - ") + answer.statusLine);
        return;
    }
    // The log socket is disconnected, aborted and released before the settings are written.
    if (log_) {
        log_->disconnect(this);
        log_->abort();
        log_.release()->deleteLater();
    }
    // Settings are written only when a path is set; the reporter keeps the file's last error
    // message for the failure text.
    if (!settingsPath_.isEmpty()) {
        SettingsFile file(settingsPath_);
        QString failure;
        file.setErrorReporter([&failure](const QString& message) { failure = message; });
        if (!file.writeServerBlock(serverBlock())) {
            fail(QStringLiteral("Error"),
                 failure.isEmpty() ? QStringLiteral("The settings could not be written to %1").arg(settingsPath_) : failure);
            return;
        }
    }
    Q_EMIT progress(QStringLiteral("Configuration complete!"), CheckTone::Good);
    // The step turns Passed before passed is emitted, so receivers see the final step.
    setStep(Step::Passed);
    Q_EMIT passed();
}

void ServerCheck::timedOut()
{
    if (!running())
        return;
    fail(QStringLiteral("Error"), QStringLiteral("Error connecting - please check server info or network connection!"),
         QStringLiteral("Error timeout!"));
}

} // namespace zentravo
