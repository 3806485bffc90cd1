/*
 * Simulates a group of computer players on a GameSim, each driven by its own chain of scheduled
 * callbacks on the sim's clock. The constructor builds every bot's name, guid and loadout, and
 * start() queues one join per bot. join() takes a slot and, after a short connecting pause, starts
 * the act() chain. Each act() call rolls one action and queues the next act(). A chain ends when
 * stop() is called, when the bot is no longer online, or when it leaves and queues a rejoin
 * instead. A bot is addressed by its index in m_bots; its slot and player id are checked against
 * the sim so that a reused slot is not mistaken for the bot.
 */
#include "Bots.h"

#include "GameSim.h"
#include "Weapons.h"

#include <iterator>

namespace zentravo::gamesim {

namespace {

// Names the way players type them: colour codes, clan tags, runs of blanks,
// a Windows-1252 accent.
const char* const botNames[] = {
    "Rook", "^1big ^2 bad  wolf", "[TAG]Marauder", "Ren\xe9" "e", "Viper", "^3Ghost^7Rider", "[ZX]Hammer",
    "Old Man Jenkins", "Kestrel", "^5Frosty", "[FNT]Tango", "Sp\xe4tz\xfc", "Nomad", "xX_Sn1per_Xx",
    "^6Pinky", "Dutch", "Sarge", "[AB]Joe", "Unknown Soldier", "Mako", "^2Lucky ^77", "Brick", "Hex",
    "Buckshot",
};

} // namespace

const QList<QByteArray>& Bots::phrases()
{
    // Built once on first use; act() picks from it with one bounded draw over its size, so editing
    // the list changes which phrase is picked but not how many draws are made.
    static const QList<QByteArray> list = {
        "hello all", "gg", "lol", "nice shot", "cover me; going B", "anyone on mic?", "this map again...",
        "who is camping the stairs", "brb", "ty", "wp", "rush B", "stop spawn killing", "lag is crazy tonight",
        "where is everyone", "good game guys", "one more map then bed", "how do I get the crossbow",
        "ugh grenades", "admin pls", "can we play nuketown", "ok ok", "heading out, cya",
    };
    return list;
}

const QList<QByteArray>& Bots::chatCommands()
{
    // Chat commands any bot may type; the admin bot types these only for rolls 67–77, because his
    // rolls 47–77 go to adminCommands().
    static const QList<QByteArray> list = {
        "!rules", "!rank", "!stats", "!nextmap", "!whoami", "!top", "!lastkill", "!help", "!admins",
    };
    return list;
}

// What an admin of the server types now and then.
const QList<QByteArray>& Bots::adminCommands()
{
    // Only the bot with bot.admin set uses these, through one bounded draw per command.
    static const QList<QByteArray> list = {
        "!players", "!say hello from the admin", "!cmd", "!groups", "!whoami", "!version", "!admincheck",
    };
    return list;
}

// Every bot draws a guid even when it is replaced by the admin guid, so the same seed gives the
// other bots the same guids with or without an admin.
Bots::Bots(GameSim& sim, int count, QObject* parent)
    : QObject(parent)
    , m_sim(sim)
    , m_rng(sim.options().seed ^ 0x5eed5eedu)
{
    // Counts the entries of botNames (24). Past that, names repeat with a suffix: bot 24 is
    // "Rook2" (24 % 24 = 0, 24 / 24 + 1 = 2) and bot 48 is "Rook3".
    const int names = int(std::size(botNames));
    for (int i = 0; i < count; ++i) {
        Bot bot;
        bot.name = botNames[i % names];
        if (i >= names)
            bot.name += QByteArray::number(i / names + 1);
        // bounded(low, high) excludes high, so guids are eight digits from 10000000 up to
        // 99999998.
        bot.guid = QByteArray::number(m_rng.bounded(10000000, 99999999));
        if (i == 0 && !sim.options().adminGuid.isEmpty()) {
            // Drawn all the same, so every other bot does what it does without an admin.
            bot.guid = sim.options().adminGuid;
            bot.admin = true;
        }
        bot.loadout = randomLoadout(m_rng);
        m_bots.append(bot);
    }
}

void Bots::start()
{
    // Staggers first joins: bot i waits 1000 + 1500·i ms plus up to 1999 ms, so bot 2 joins
    // between 4000 and 5999 ms.
    for (int i = 0; i < m_bots.size(); ++i)
        later(i, 1000 + i * 1500, 2000, &Bots::join);
}

// Only act() delays are scaled by botPace, so pace slows fighting and chatting but not joining.
// With pace 3, act(2000, 5000) waits 6000 ms plus a draw below 15000.
void Bots::later(int index, qint64 minMs, qint64 spreadMs, void (Bots::*step)(int))
{
    if (step == &Bots::act) {
        const int pace = qMax(m_sim.options().botPace, 1);
        minMs *= pace;
        spreadMs *= pace;
    }
    // The spread is raised to at least 1 so the draw always has a positive bound.
    const qint64 delay = minMs + m_rng.bounded(qMax<qint64>(spreadMs, 1));
    m_sim.schedule(delay, [this, index, step] { (this->*step)(index); });
}

bool Bots::online(const Bot& bot)
{
    // Compares the player id as well as the slot: after a kick, another player can take the same
    // slot, and ids come from a counter that only grows.
    const Player* p = bot.slot >= 0 ? m_sim.player(bot.slot) : nullptr;
    return p && p->id == bot.id;
}

void Bots::join(int index)
{
    // Queued joins still fire after stop(); this check ends them.
    if (m_stopped)
        return;
    Bot& bot = m_bots[index];
    PlayerSetup setup;
    setup.name = bot.name;
    setup.guid = bot.guid;
    bot.slot = m_sim.addPlayer(setup);
    // addPlayer() gives -1 when no slot is free or the guid is banned; the bot retries after 20 to
    // 40 s.
    if (bot.slot < 0) {
        later(index, 20000, 20000, &Bots::join); // full or banned: try again later
        return;
    }
    bot.id = m_sim.player(bot.slot)->id;
    m_sim.player(bot.slot)->bot = true;
    const quint64 id = bot.id;
    const int slot = bot.slot;
    // Captures id and slot rather than reading the Bot later, so if the bot is kicked during the
    // 1.5–4 s connecting pause and its slot is reused, the newcomer is not finished or driven.
    m_sim.schedule(1500 + m_rng.bounded(2500), [this, index, id, slot] {
        if (const Player* p = m_sim.player(slot); p && p->id == id) {
            m_sim.finishConnecting(slot);
            later(index, 2000, 4000, &Bots::act);
        }
    });
}

void Bots::act(int index)
{
    Bot& bot = m_bots[index];
    if (m_stopped || !online(bot))
        return; // kicked or banned; its chain ends here
    // Between maps the bot only waits, rechecking every 3–6 s (times pace), without rolling an
    // action.
    if (!m_sim.inGame()) {
        later(index, 3000, 3000, &Bots::act);
        return;
    }
    // Roll ranges: 0–44 fight, 45–46 fall to death, 47–61 say, 62–66 team say, 67–77 chat command,
    // 78–85 ping change, 86–88 leave, 89–91 new loadout, 92–99 nothing.
    const int roll = m_rng.bounded(100);
    if (bot.admin && roll >= 47 && roll < 78) {
        // In place of his chat, so the generator is drawn as often as for anyone else.
        m_sim.say(bot.slot, adminCommands()[m_rng.bounded(int(adminCommands().size()))]);
    } else if (roll < 45) {
        fight(bot);
    } else if (roll < 47) {
        // Attacker -1 is the world; hitLine() writes it as "-1;world".
        m_sim.kill(-1, bot.slot, "none", 100, "MOD_FALLING", "none");
    } else if (roll < 62) {
        m_sim.say(bot.slot, phrases()[m_rng.bounded(int(phrases().size()))]);
    } else if (roll < 67) {
        m_sim.say(bot.slot, phrases()[m_rng.bounded(int(phrases().size()))], true);
    } else if (roll < 78) {
        m_sim.say(bot.slot, chatCommands()[m_rng.bounded(int(chatCommands().size()))]);
    } else if (roll < 86) {
        // Now and then a ping high enough for a ping rule to notice.
        m_sim.setPing(bot.slot, m_rng.bounded(10) == 0 ? 300 + m_rng.bounded(400) : 20 + m_rng.bounded(150));
    } else if (roll < 89) {
        // Clearing slot makes online() false, and returning skips the next act(); the queued join
        // starts a new chain 10–25 s later.
        m_sim.removePlayer(bot.slot);
        bot.slot = -1;
        later(index, 10000, 15000, &Bots::join);
        return;
    } else if (roll < 92) {
        bot.loadout = randomLoadout(m_rng);
    }
    later(index, 2000, 5000, &Bots::act);
}

// Picks one target among in-game players other than the bot, then either kills it or damages it
// depending on its current health.
void Bots::fight(Bot& bot)
{
    QList<int> enemies;
    QList<int> others;
    // The slot is valid here because act() checked online() before calling.
    const int team = m_sim.player(bot.slot)->team;
    for (const auto& [slot, p] : m_sim.players()) {
        // The demo client and players still connecting cannot be hit, since GameSim refuses both.
        if (slot == bot.slot || p.demo || p.connecting)
            continue;
        others.append(slot);
        if (p.team != team)
            enemies.append(slot);
    }
    // Mostly the other team; now and then a team mate, as in hardcore.
    const QList<int>& targets = enemies.isEmpty() || m_rng.bounded(10) == 0 ? others : enemies;
    // Empty when the bot is alone apart from the demo client or connecting players.
    if (targets.isEmpty())
        return;
    const int victim = targets[m_rng.bounded(int(targets.size()))];
    const Hit hit = randomHit(m_rng, bot.loadout);
    const int health = m_sim.player(victim)->health;
    // A hit that reaches the victim's health is logged as a kill, which restores that health to
    // full; a smaller one is logged as damage and subtracted.
    if (hit.damage >= health)
        m_sim.kill(bot.slot, victim, hit.weapon, hit.damage, hit.meansOfDeath, hit.location);
    else
        m_sim.damage(bot.slot, victim, hit.weapon, hit.damage, hit.meansOfDeath, hit.location);
}

} // namespace zentravo::gamesim
