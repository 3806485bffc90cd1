/*
 * Takes a snapshot of how much the running engine is holding, as named figures: line counts of the
 * three activity views, queued commands, the status reply and held log answer in kibibytes, log
 * mark lines, online rows, remembered lookups and kills waiting. of() fills the list once; total()
 * and describe() only read it.
 */
#include "engine/EngineFootprint.h"

#include "engine/Engine.h"
#include "engine/SubsystemRegistry.h"
#include "link/CommandQueue.h"
#include "link/RconTransport.h"
#include "logfeed/LogDownloader.h"
#include "logs/ActivityLog.h"
#include "players/KillCounter.h"
#include "players/OnlineList.h"
#include "players/PlayerDatabase.h"

#include <QStringList>

namespace zentravo {

namespace {

qint64 kib(qint64 bytes)
{
    // Rounds up, so any partial kibibyte counts as a whole one: 0 bytes gives 0, 1 or 1024 give 1,
    // and 1025 gives 2.
    return (bytes + 1023) / 1024;
}

} // namespace

EngineFootprint EngineFootprint::of(Engine& engine)
{
    EngineFootprint f;
    ActivityLog& log = engine.log();
    f.parts.append({QStringLiteral("server_view"), log.serverView().lines().size()});
    f.parts.append({QStringLiteral("console_view"), log.consoleView().lines().size()});
    f.parts.append({QStringLiteral("chat_view"), log.chatView().lines().size()});
    f.parts.append({QStringLiteral("queue"), engine.queue().commands().size()});
    f.parts.append({QStringLiteral("status_reply_kb"), kib(engine.transport().status().StatusReply.size())});
    f.parts.append({QStringLiteral("log_answer_kb"), kib(engine.downloader().heldBytes())});
    f.parts.append({QStringLiteral("log_mark_lines"), engine.downloader().markLines()});
    f.parts.append({QStringLiteral("online_rows"), engine.onlineList().rowCount()});
    f.parts.append({QStringLiteral("lookups"), engine.database().rememberedLookups()});
    // The kill counter may not be registered; then its figure is 0.
    const KillCounter* kills = engine.subsystems().find<KillCounter>();
    f.parts.append({QStringLiteral("kills_waiting"), kills ? kills->waiting() : 0});
    return f;
}

qint64 EngineFootprint::total() const
{
    qint64 sum = 0;
    // Adds every figure as it stands, so item counts and kibibytes go into one sum.
    for (const auto& part : parts)
        sum += part.second;
    return sum;
}

QString EngineFootprint::describe() const
{
    QStringList words;
    for (const auto& [name, items] : parts)
        words << QStringLiteral("%1=%2").arg(name).arg(items);
    return words.join(u' ');
}

} // namespace zentravo
