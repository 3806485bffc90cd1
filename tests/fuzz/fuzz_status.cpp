// Status replies of any bytes, cut into datagrams where the fuzzer chooses
// and arriving with pauses shorter than the settling time. The slot table
// built from the cut reply must be the one built from the reply in one
// datagram, no listed slot lies above 50, and no name, GUID or address in
// the table carries a control character (TAB aside).

#include "FuzzEngine.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace zentravo;
using zentravo::fuzz::check;
using zentravo::fuzz::FuzzEngine;

namespace {

const QByteArray Header("\xFF\xFF\xFF\xFF\x01print\n", 11);

bool clean(const QString& text)
{
    for (const QChar c : text) {
        // TAB may stay, as in any text from the network.
        if ((c.unicode() < 0x20 && c != u'\t') || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
            return false;
    }
    return true;
}

// Every slot as the reply lists it, with the counts.
QStringList table(const EngineParts& parts)
{
    const SlotTable& slots = parts.slots;
    QStringList rows{QStringLiteral("map %1 occupied %2 online %3 demo %4")
                         .arg(slots.CurrentMap)
                         .arg(slots.OccupiedSlots)
                         .arg(slots.OnlinePlayerCount)
                         .arg(slots.DemoClientPresent)};
    for (int i = 0; i < SlotTable::Slots; ++i) {
        const PlayerSlot& s = slots[i];
        // Listed in a slot of the server (which may have more than the
        // settings say), or not listed.
        check(s.StatusSlot == slots.maxClients() + 1 || (s.StatusSlot >= 0 && s.StatusSlot <= 50),
              "a listed slot within the table");
        check(s.Name.isEmpty() || i <= 50, "no player above slot 50");
        check(clean(s.Name) && clean(s.Guid) && clean(s.Ip) && clean(s.Ping) && clean(s.Score),
              "no control character in the table", s.Name);
        rows << QStringList{QString::number(i), QString::number(s.StatusSlot), s.Name, s.Guid, s.Ip, s.Ping, s.Score}
                    .join(u'|');
    }
    return rows;
}

void deliver(FuzzEngine& engine, const QList<QByteArray>& datagrams, const QList<int>& pauses)
{
    StatusState& status = engine.parts.transport.status();
    status.StatusComplete = false;
    status.StatusReply.clear();
    for (qsizetype i = 0; i < datagrams.size(); ++i) {
        engine.parts.transport.handleStatusDatagram(Header + datagrams[i]);
        engine.clock.advance(pauses.value(i));
    }
    engine.clock.advance(RconTransport::StatusSettleMs);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::startApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const int maxClients = in.ConsumeIntegralInRange(1, 50);
    QList<int> cuts;
    QList<int> pauses;
    const int pieces = in.ConsumeIntegralInRange(0, 8);
    for (int i = 0; i < pieces; ++i) {
        cuts << in.ConsumeIntegral<uint16_t>();
        pauses << in.ConsumeIntegralInRange(0, RconTransport::StatusSettleMs - 1);
    }
    const std::string bytes = in.ConsumeRemainingBytesAsString();
    const QByteArray reply(bytes.data(), qsizetype(bytes.size()));

    QList<QByteArray> datagrams;
    qsizetype at = 0;
    for (const int cut : cuts) {
        const qsizetype length = std::min<qsizetype>(reply.size() - at, cut);
        datagrams << reply.mid(at, length);
        at += length;
    }
    datagrams << reply.mid(at);

    FuzzEngine engine;
    engine.parts.slots.setMaxClients(maxClients);
    engine.parts.slots.unlistAll();
    engine.parts.online.createRows(maxClients);
    deliver(engine, {reply}, {});
    const QStringList whole = table(engine.parts);
    engine.checkQueue(false);
    deliver(engine, datagrams, pauses);
    const QStringList cut = table(engine.parts);
    check(whole == cut, "a cut reply gives the table of the whole one");
    engine.checkQueue(false);
    return 0;
}
