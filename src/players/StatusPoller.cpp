#include "players/StatusPoller.h"

#include "core/Clock.h"
#include "core/Config.h"
#include "core/NumberText.h"
#include "core/PollListener.h"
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
    deferred_ = clock.createTimer(DeferMs, true, [this] { sendStatusRequest(); });
    connect(&transport_, &RconTransport::statusReplyComplete, this, &StatusPoller::parseReply);
    connect(&transport_, &RconTransport::statusRetryRequested, this, &StatusPoller::requestStatus);
}

StatusPoller::~StatusPoller() = default;

void StatusPoller::stop()
{
    deferred_->stop();
}

void StatusPoller::requestStatus()
{
    if (!queue_.isEmpty()) {
        // Let the waiting line leave first; the queue holds meanwhile.
        status_.StatusBusy = true;
        deferred_->start();
        return;
    }
    sendStatusRequest();
}

void StatusPoller::sendStatusRequest()
{
    // The table and its counts stay as they are until a reply is parsed.
    transport_.sendStatusQuery();
}

void StatusPoller::parseReply(const QStringList& lines)
{
    queue_.stop();
    slots_.OccupiedSlots = 0;
    slots_.unlistAll();
    slots_.clearAll();
    for (PollListener* listener : listeners_)
        listener->pollStarted();
    bool firstWasPlayer = false;

    for (const QString& line : lines)
        handleLine(line, firstWasPlayer);

    slots_.DemoClientPresent = slots_[0].Name == DemoClient;
    if (firstWasPlayer)
        --slots_.OccupiedSlots;
    slots_.countOnlinePlayers();

    ++slots_.RepliesParsed;
    // Asked for after anything the queue sent (it holds while a request is
    // out), so the list shows the server as those lines left it.
    queue_.playerListRead();
    queue_.start();
    online_.clearFreeRows(slots_);
    for (PollListener* listener : listeners_)
        listener->pollFinished();
}

void StatusPoller::announceArrival(const StatusLine& line, bool firstVisit)
{
    for (PollListener* listener : listeners_)
        listener->playerArrived(line, firstVisit);
}

void StatusPoller::handleLine(QString text, bool& firstWasPlayer)
{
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
    if (slots_.isListedOrUnusable(w[0]))
        return;
    QString name = w[4];
    for (qsizetype j = 1; j <= extra; ++j)
        name += u' ' + w[4 + j];
    if (slots_.OccupiedSlots >= slots_.maxClients())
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

    // The same player listed again right after himself. A player who merely
    // copies the name of the one before him is listed all the same.
    if (slots_.OccupiedSlots > 0) {
        const PlayerSlot& previous = slots_[std::min(slots_.OccupiedSlots - 1, SlotTable::Slots - 1)];
        if (previous.Name == name && previous.Guid == w[3])
            return;
    }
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
    }
    // The democlient's slot is listed too, so no later line can claim it.
    entry.StatusSlot = slot;
    entry.Name = name;
    line.team = w.value(extra + 5);

    if (!demo && entry.Guid != u"0" && !name.isEmpty()) {
        online_.setCell(slot, OnlineList::Username, name);
        online_.setCell(slot, OnlineList::Guid, entry.Guid);
        online_.setCell(slot, OnlineList::Ip, entry.Ip);
        online_.setCell(slot, OnlineList::Team, line.team);
        online_.setCell(slot, OnlineList::Score, entry.Score);
        // The list shows a connecting player as such, not as a ping of 999.
        online_.setCell(slot, OnlineList::Ping, w[2] == u"CNCT" ? QStringLiteral("CNCT") : entry.Ping);
    }
    if (!demo) {
        for (PollListener* listener : listeners_)
            listener->playerListed(line);
    }

    ++slots_.OccupiedSlots;
    if (demo)
        state_.GameRunning = true;
}

} // namespace zentravo
