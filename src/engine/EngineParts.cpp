/*
 * Builds the engine's shared parts through member initializers that hand each part the references
 * it needs. The body then makes the links no constructor makes: the transport's resume request
 * starts the queue, database and settings errors go to the activity log as errors, and downloaded
 * log lines go to the parser. Subsystems are registered only after this wiring.
 */
#include "engine/EngineParts.h"

namespace zentravo {

// Members are built in their declaration order in EngineParts.h, not in the order of this list;
// each part handed to another is declared earlier, so it is already built.
EngineParts::EngineParts(Clock& clock_, Prompts& prompts_, const QString& homeDir)
    : clock(clock_), prompts(prompts_), settings(homeDir + QStringLiteral("/Data/Settings.txt")),
      log(clock, config, state, homeDir + QStringLiteral("/Logs")), transport(clock, config, state, log),
      queue(clock, state, transport.status(), transport, slots, reasons, log),
      poller(clock, config, state, slots, online, transport, queue), database(clock), downloader(clock, config, log),
      parser(config, state, log), commands(config, queue, database, groups),
      context{clock, config, state, log, prompts, queue, slots, online, database, groups, commands}, registry(parser, poller)
{
    QObject::connect(&transport, &RconTransport::queueResumeRequested, &queue, &CommandQueue::start);
    database.setErrorReporter([this](const QString& message) { log.report(Severity::Error, message); });
    settings.setErrorReporter([this](const QString& message) { log.report(Severity::Error, message); });
    QObject::connect(&downloader, &LogDownloader::linesReceived, &downloader,
                     [this](const QStringList& lines) { parser.handleBatch(lines); });
    registerSubsystems(*this);
}

EngineParts::~EngineParts() = default;

} // namespace zentravo
