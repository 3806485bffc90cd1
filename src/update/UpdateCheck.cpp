/*
 * Drives the update check. reloadSettings reads the server, AutoUpdate and Last Check lines and
 * starts both timers. The menu path and the automatic path both go through run, which records
 * today's date, splits the server address and hands a GET to the shared HttpFetch. versionAnswered
 * compares the reply's first field with the running version and either reports it as the latest or
 * asks the operator; a yes fetches new.html and emits the address found there. showMessages
 * decides whether Off, Latest and failures are shown through Prompts, and outcomes are also
 * emitted through checked.
 */
#include "update/UpdateCheck.h"

#include "core/Clock.h"
#include "core/Cp1252.h"
#include "core/Prompts.h"
#include "core/SettingsFile.h"
#include "core/Version.h"
#include "logfeed/LogDownloader.h"
#include "update/HttpFetch.h"
#include "update/VersionNumber.h"

#include <QLocale>
#include <QRegularExpression>
#include <QUrl>

namespace zentravo {

namespace {

// The first field of the first line: up to a comma or the line end.
QString firstField(const QByteArray& body)
{
    QString text = cp1252::decode(body);
    // For example, "1.2.0,notes" followed by a line end gives "1.2.0"; text with none of these
    // characters is taken whole.
    const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[,\r\n]")));
    return (end < 0 ? text : text.left(end)).trimmed();
}

QDate readDate(const QString& text)
{
    const QDate iso = QDate::fromString(text.trimmed(), Qt::ISODate);
    // ISO is the form run saves. The system short format is tried next, and text matching neither
    // gives an invalid date, which never equals today.
    return iso.isValid() ? iso : QLocale::system().toDate(text.trimmed(), QLocale::ShortFormat);
}

QString valueOfKey(const QStringList& lines, const QString& key)
{
    for (const QString& line : lines) {
        // Lines without the separator are skipped, and the first line with a matching key wins.
        if (line.contains(QLatin1String(SettingsFile::Separator)) && SettingsFile::keyOf(line) == key)
            return SettingsFile::valueOf(line).trimmed();
    }
    return {};
}

} // namespace

UpdateCheck::UpdateCheck(Clock& clock, Prompts& prompts, QString settingsPath, QObject* parent)
    : QObject(parent), clock_(clock), prompts_(prompts), settingsPath_(std::move(settingsPath)),
      running_(QLatin1String(VersionText)), fetch_(std::make_unique<HttpFetch>(clock))
{
    firstCheck_ = clock_.createTimer(AutomaticDelayMs, true, [this] { automaticCheck(); });
    // Rechecking every hour lets a program left running into a new day check again on that day.
    dayWatch_ = clock_.createTimer(DayWatchMs, false, [this] { automaticCheck(); });
}

UpdateCheck::~UpdateCheck() = default;

void UpdateCheck::reloadSettings()
{
    readSettings();
    firstCheck_->start();
    dayWatch_->start();
}

void UpdateCheck::readSettings()
{
    const auto lines = SettingsFile(settingsPath_).readLines();
    // An unreadable file reads as no lines, which means no server, automatic checks off and no
    // last check.
    const QStringList all = lines.value_or(QStringList());
    // Read by name: a settings file from before the key existed has no line for it.
    server_ = valueOfKey(all, QLatin1String(ServerKey));
    automatic_ = valueOfKey(all, QStringLiteral("AutoUpdate")) == u"1";
    lastCheck_ = readDate(valueOfKey(all, QStringLiteral("Last Check")));
}

bool UpdateCheck::busy() const
{
    return fetch_->running();
}

void UpdateCheck::checkNow()
{
    run(true);
}

void UpdateCheck::automaticCheck()
{
    readSettings(); // the settings may have changed since the last look
    // The whole date: the same day of another month is another day.
    if (!automatic_ || server_.isEmpty() || busy() || lastCheck_ == clock_.now().date())
        return;
    // Reached only when automatic checks are on, a server is set, no fetch is running and the last
    // check was not today.
    run(false);
}

void UpdateCheck::setAutomatic(bool on)
{
    automatic_ = on;
    // Saved at once because the next automatic check rereads the file and would otherwise restore
    // the old value.
    SettingsFile(settingsPath_).saveValue(QStringLiteral("AutoUpdate"), on ? QStringLiteral("1") : QStringLiteral("0"));
}

bool UpdateCheck::splitServer(QString* host, quint16* port, QString* path) const
{
    // Only plain http is accepted: HttpFetch talks over a bare TCP socket, so an https address
    // fails here.
    if (!server_.startsWith(u"http://", Qt::CaseInsensitive))
        return false;
    const auto address = LogDownloader::resolveLogAddress(server_, QString());
    if (!address || address->host.isEmpty())
        return false;
    *host = address->host;
    *port = address->port;
    *path = address->path;
    return true;
}

void UpdateCheck::run(bool showMessages)
{
    if (server_.isEmpty()) {
        if (showMessages)
            prompts_.inform(QStringLiteral("Update"),
                            QStringLiteral("No update server is set (\"%1\" in Data/Settings.txt), so there is "
                                           "nothing to ask. Visit %2 for new versions.")
                                .arg(QLatin1String(ServerKey), QLatin1String(ProductSite)));
        Q_EMIT checked(Outcome::Off, {});
        return;
    }
    // Recorded before the request is sent, so a check that fails or gets no answer still counts
    // for today, and the automatic check waits for the next day.
    lastCheck_ = clock_.now().date();
    SettingsFile(settingsPath_).saveValue(QStringLiteral("Last Check"), lastCheck_.toString(Qt::ISODate));
    QString host, path;
    quint16 port = 80;
    if (!splitServer(&host, &port, &path)) {
        fail(showMessages);
        return;
    }
    fetch_->get(host, port, path, [this, showMessages](const HttpFetch::Result& result) {
        versionAnswered(showMessages, result.ok, result.body);
    });
}

void UpdateCheck::versionAnswered(bool showMessages, bool ok, const QByteArray& body)
{
    // A failed fetch gives empty text, which versionNumbers rejects as an empty part.
    const QString version = ok ? firstField(body) : QString();
    const auto offered = versionNumbers(version);
    const auto mine = versionNumbers(running_);
    // An error page, a short or garbled text: nothing is known.
    if (!offered || !mine || version.size() <= 2) {
        fail(showMessages);
        return;
    }
    // For example, offered "1.10" against running "1.9.3" compares 10 with 9 at the second part,
    // so the offer is newer.
    if (compareVersions(*offered, *mine) > 0) {
        Q_EMIT checked(Outcome::Newer, version);
        // The operator is asked even on the quiet automatic check, after checked has already
        // reported Newer.
        offer(version);
        return;
    }
    if (showMessages)
        prompts_.inform(QStringLiteral("Update"), QStringLiteral("You have the latest version! Version: ") + running_);
    Q_EMIT checked(Outcome::Latest, version);
}

void UpdateCheck::offer(const QString& version)
{
    Q_UNUSED(version);
    const PromptAnswer answer = prompts_.ask({QStringLiteral("New Update Available"),
                                              QStringLiteral("A new update is available! Would you like to download it now?"),
                                              PromptIcon::Question, PromptButtons::YesNo});
    if (answer != PromptAnswer::Yes)
        return;
    QString host, path;
    quint16 port = 80;
    if (!splitServer(&host, &port, &path))
        return;
    // A trailing slash is dropped first, so "/upd/" and "/upd" both give "/upd/new.html", and an
    // empty path gives "/new.html".
    const QString page = (path.endsWith(u'/') ? path.chopped(1) : path) + QStringLiteral("/new.html");
    fetch_->get(host, port, page, [this](const HttpFetch::Result& result) {
        const QString address = result.ok ? firstField(result.body) : QString();
        const QUrl url(address, QUrl::StrictMode);
        // Handed to the desktop shell at exit: only a web address, never a file or a program.
        if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") || url.host().isEmpty()) {
            prompts_.error(QStringLiteral("Error!"), QStringLiteral("Error downloading update, please visit %1 or try "
                                                                     "again later")
                                                         .arg(QLatin1String(ProductSite)));
            return;
        }
        Q_EMIT updateChosen(address);
    });
}

void UpdateCheck::fail(bool showMessages)
{
    if (showMessages)
        prompts_.error(QStringLiteral("Error!"),
                       QStringLiteral("Unknown error - please go to %1!").arg(QLatin1String(ProductSite)));
    Q_EMIT checked(Outcome::Failed, {});
}

} // namespace zentravo
