// Game log lines of any shape through the parser, with every subsystem
// listening as in the program, then a few virtual seconds for what they
// schedule. Whatever the lines say, every queued RCON line stays one line
// and is bound to a real slot.

#include "core/Cp1252.h"
#include "core/NetworkText.h"
#include "FuzzEngine.h"

using namespace zentravo;
using zentravo::fuzz::FuzzEngine;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::startApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = cp1252::decode(QByteArrayView(data, qsizetype(size)));
    FuzzEngine engine;
    // Lines as the download hands them on: one batch per blank line.
    for (const QString& batch : text.split(QStringLiteral("\n\n"))) {
        QStringList lines = batch.split(u'\n');
        for (QString& line : lines) {
            if (line.endsWith(u'\r'))
                line.chop(1);
            line = cleanNetworkText(line, NetworkText::LogLine); // as the download cleans them
        }
        engine.parts.parser.handleBatch(lines);
        engine.checkQueue(false);
        engine.clock.advance(1500);
    }
    return 0;
}
