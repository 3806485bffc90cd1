#include "players/StatusPoller.h"

#include "core/Clock.h"
#include "core/Config.h"
#include "core/NumberText.h"
#include "core/RunState.h"
#include "link/CommandQueue.h"
#include "link/RconTransport.h"
#include "players/OnlineList.h"
#include "players/SlotTable.h"

namespace zentravo {

namespace {

constexpr int MaxWords = 100;
const QString DemoClient = QStringLiteral("democlient");

// A five-digit negative port run into a negative qport ("IP:-12345-3120")
// gets its blank back.
void repairPort(QString& line)
{
    const qsizetype colon = line.indexOf(QStringLiteral(":-"));
    if (colon >= 0 && colon + 7 < line.size() && line[colon + 7] == u'-')
        line[colon + 7] = u' ';
}

} // namespace

StatusPoller::StatusPoller(Clock& clock, const Config& config, RunState& state, SlotTable& slots, OnlineList& online,
                           RconTransport& transport, CommandQueue& queue, QObject* parent)
    : QObject(parent), config_(config), state_(state), slots_(slots), online_(online), transport_(transport),
      status_(transport.status()), queue_(queue)
{
    deferred_ = clock.createTimer(DeferMs, true, [this] { PrepStatus(); });
    fallback_ = clock.createTimer(FallbackMs, true, [this] { fallback(); });
    connect(&transport_, &RconTransport::statusReplyComplete, this, &StatusPoller::parseNames);
    connect(&transport_, &RconTransport::statusRetryRequested, this, &StatusPoller::StatusRequest);
}

StatusPoller::~StatusPoller() = default;

void StatusPoller::stop()
{
    deferred_->stop();
    fallback_->stop();
}

void StatusPoller::StatusRequest()
{
    if (!queue_.isEmpty()) {
        // Let the waiting line leave first; the queue holds meanwhile.
        status_.StatusBusy = true;
        deferred_->start();
        return;
    }
    PrepStatus();
}

void StatusPoller::PrepStatus()
{
    fallback_->start();
    slots_.OccupiedSlots = 0;
    status_.StatusParsed = false;
    status_.StatusPackets = 0;
    // Leftovers of an earlier reply must not claim slots in this one.
    status_.StatusReply.clear();
    transport_.SendStatus();
}

void StatusPoller::fallback()
{
    fallback_->stop();
    if (status_.StatusParsed)
        return;
    // Without a single datagram there is nothing to parse: the table keeps
    // its last contents rather than emptying (which would void every guarded
    // kick and message waiting in the queue).
    if (status_.StatusPackets == 0)
        return;
    parseNames(status_.StatusReply.split(QStringLiteral("\r\n")));
    status_.StatusBusy = false;
}

void StatusPoller::parseNames(const QStringList& lines)
{
    queue_.stop();
    fallback_->stop();
    status_.StatusParsed = true;
    slots_.OccupiedSlots = 0;
    slots_.ClearClients();
    slots_.ClearPlayers();
    bool firstWasPlayer = false;

    for (qsizetype i = 0; i < lines.size(); ++i)
        handleLine(lines, i, firstWasPlayer);

    slots_.DemoClientPresent = slots_[0].Name == DemoClient;
    if (firstWasPlayer)
        --slots_.OccupiedSlots;
    slots_.OnlinePlayerCount = slots_.DemoClientPresent ? slots_.OccupiedSlots - 1 : slots_.OccupiedSlots;
    if (slots_.OnlinePlayerCount >= slots_.MaxClients())
        slots_.OnlinePlayerCount = slots_.MaxClients() - 1;

    if (hooks_.refreshPlayerLog && config_.PLAutoUpdate)
        hooks_.refreshPlayerLog();
    queue_.start();
    online_.ClearAllSlots(slots_);
    if (hooks_.DoWelcomeCheck)
        hooks_.DoWelcomeCheck();
}

void StatusPoller::handleLine(const QStringList& lines, qsizetype index, bool& firstWasPlayer)
{
    QString text = lines[index];
    // A line cut by a datagram boundary ends in the next datagram's "print"
    // header; its rest is the next line. Joining it before the columns are
    // read saves a line cut anywhere, even inside the GUID.
    if (text.endsWith(u"print") && index + 1 < lines.size()) {
        text.chop(5);
        text += lines[index + 1];
    }
    repairPort(text);
    QStringList w = text.split(u' ', Qt::SkipEmptyParts);
    if (w.size() > MaxWords)
        w.resize(MaxWords);
    const qsizetype n = w.size();
    qsizetype extra = n - 10;
    for (qsizetype k = 0; k < n; ++k) {
        if (k != 4 && w[k] == u"map:")
            slots_.CurrentMap = w.value(1);
    }
    if (n < 5 || w[4] == u"lastmsg" || w[4] == u"-------")
        return;
    if (slots_.FindClient(w[0]))
        return;
    QString name = w[4];
    for (qsizetype j = 1; j <= extra; ++j)
        name += u' ' + w[4 + j];
    if (slots_.OccupiedSlots >= slots_.MaxClients())
        return;

    const auto slotNumber = toInt16(w[0]);
    if (!slotNumber || !SlotTable::isSlot(*slotNumber))
        return;
    const int slot = *slotNumber;

    StatusLine line;
    line.slot = slot;
    line.slotText = w[0];
    line.name = name;
    line.guid = w[3];
    line.rawPing = w[2];
    if (config_.AutokickUnknown && hooks_.CheckBadNames)
        hooks_.CheckBadNames(line);
    if (config_.AutokickXbox && hooks_.CheckBadxBox)
        hooks_.CheckBadxBox(line);

    if (slots_.OccupiedSlots > 0 && slots_[std::min(slots_.OccupiedSlots - 1, SlotTable::Slots - 1)].Name == name)
        return;
    if (slots_.OccupiedSlots == 0 && name != DemoClient) {
        slots_.OccupiedSlots = 1;
        firstWasPlayer = true;
    }

    PlayerSlot& entry = slots_[slot];
    const bool demo = name == DemoClient;
    if (!demo) {
        if (extra == -1)
            extra = 0;
        const QString address = w.value(extra + 7);
        entry.Ip = address.left(address.indexOf(u':'));
        entry.Ping = QString(w[2]).replace(QStringLiteral("CNCT"), QStringLiteral("999"));
        if (entry.Ping == u"ZMBI")
            return;
        entry.StatusSlot = slot;
        entry.Guid = w[3];
        entry.Score = w[1].isEmpty() ? QStringLiteral("0") : w[1];
        line.ip = entry.Ip;
        line.ping = entry.Ping;
        line.score = entry.Score;
        if (hooks_.checkping)
            hooks_.checkping(line);
        if (hooks_.CheckAdminGroup)
            entry.Group = hooks_.CheckAdminGroup(entry.Guid);
    }
    entry.Name = name;
    line.team = w.value(extra + 5);

    if (!demo && entry.Guid != u"0" && !name.isEmpty()) {
        online_.setCell(slot, OnlineList::Username, name);
        online_.setCell(slot, OnlineList::Guid, entry.Guid);
        online_.setCell(slot, OnlineList::Ip, entry.Ip);
        online_.setCell(slot, OnlineList::Team, line.team);
        online_.setCell(slot, OnlineList::Score, entry.Score);
        online_.setCell(slot, OnlineList::Ping, entry.Ping);
        online_.setCell(slot, OnlineList::Group, entry.Group);
    }
    if (hooks_.CheckPlayerDB)
        hooks_.CheckPlayerDB(line);
    if (hooks_.checkDban)
        hooks_.checkDban(slot);

    ++slots_.OccupiedSlots;
    if (demo)
        state_.GameRunning = true;
}

} // namespace zentravo
