// RCON replies of any bytes: command replies (with the playlist query
// waiting or not) and status datagrams, with or without their header, at
// any pace. The cleaned text keeps no control character but its CR LF line
// ends, a playlist value taken is a 16-bit number, and whatever reply is
// completed leaves a table with no player above slot 50.

#include "link/RconDatagram.h"

#include "FuzzEngine.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace zentravo;
using zentravo::fuzz::check;
using zentravo::fuzz::FuzzEngine;

namespace {

void checkCleaned(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
        check(!control || c == u'\t' || c == u'\r' || c == u'\n', "no control character in a reply", text);
        check(c != u'\n' || (i > 0 && text[i - 1] == u'\r'), "every line feed ends a CR LF", text);
    }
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
    FuzzEngine engine;
    RconTransport& transport = engine.parts.transport;
    RunState& state = engine.parts.state;
    while (in.remaining_bytes() > 0) {
        const int kind = in.ConsumeIntegralInRange(0, 2);
        const std::string bytes = in.ConsumeRandomLengthString(1400);
        const QByteArray datagram(bytes.data(), qsizetype(bytes.size()));
        checkCleaned(rcon::cleanReply(datagram, true));
        checkCleaned(rcon::cleanReply(datagram, false));
        if (kind == 0) {
            state.AwaitPlaylistReply = in.ConsumeBool();
            state.CurrentPlaylist = in.ConsumeIntegralInRange(0, 3);
            transport.handleCommandReply(datagram);
            check(state.CurrentPlaylist >= -32768 && state.CurrentPlaylist <= 32767, "a 16-bit playlist");
        } else {
            if (kind == 1)
                transport.status().StatusComplete = false;
            transport.handleStatusDatagram(datagram);
        }
        engine.clock.advance(in.ConsumeIntegralInRange(0, 8000));
        for (int i = 0; i < SlotTable::Slots; ++i) {
            const int listed = engine.parts.slots[i].StatusSlot;
            check(listed == engine.parts.slots.maxClients() + 1 || (listed >= 0 && listed <= 50),
                  "a listed slot within the table");
        }
        engine.checkQueue(false);
    }
    return 0;
}
