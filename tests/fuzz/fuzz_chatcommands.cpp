// Chat commands of any text, typed by an Owner (every command open to him)
// or by a Member, through the parser and the dispatcher with the player
// look-ups they do. Whatever is typed, every queued line stays one line, and
// every line bound to a player is bound to the player who sits in that slot.

#include "core/Cp1252.h"
#include "core/NetworkText.h"
#include "FuzzEngine.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace zentravo;
using zentravo::fuzz::FuzzEngine;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::startApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    FuzzEngine engine;
    const test::Seat seats[] = {test::Rook, test::Viper, test::Wolf};
    while (in.remaining_bytes() > 0) {
        const test::Seat& speaker = seats[in.ConsumeIntegralInRange(0, 2)];
        const std::string typed = in.ConsumeRandomLengthString(200);
        const QString message = cleanNetworkText(cp1252::decode(QByteArrayView(typed.data(), qsizetype(typed.size()))),
                                                 NetworkText::LogLine);
        engine.parts.parser.handleBatch({engine.chatLine(speaker, u'!' + message)});
        engine.checkQueue(true);
        engine.clock.advance(in.ConsumeIntegralInRange(0, 3000));
    }
    return 0;
}
