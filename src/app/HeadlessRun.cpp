#include "app/HeadlessRun.h"

#include "app/ConsoleLine.h"
#include "engine/Engine.h"
#include "link/RconTransport.h"
#include "logfeed/LogParser.h"
#include "logs/ActivityLog.h"

namespace zentravo {

HeadlessRun::HeadlessRun(Engine& engine, std::FILE* out, std::FILE* err, QObject* parent)
    : QObject(parent), engine_(engine), out_(out), err_(err), outJournal_(isJournalStream(out)),
      errJournal_(isJournalStream(err)), gameEvents_(out, outJournal_)
{
    // One line per report, each with its severity when the journal reads it.
    connect(&engine_.log(), &ActivityLog::reported, this, [this](const QString& line, Severity severity) {
        printLine(out_, line, severity, outJournal_);
    });
    // The game as it happens: chat as the chat view shows it; joins, quits and kills.
    connect(&engine_.log().chatView(), &LogView::lineAppended, this, [this](const LogLine& line) {
        printLine(out_, QStringLiteral("chat ") + line.text(), Severity::Info, outJournal_);
    });
    // What the program says and does on the server: replies, messages, kicks.
    connect(&engine_.transport(), &RconTransport::commandSent, this, [this](const QString& command) {
        printLine(out_, QStringLiteral("sent ") + command, Severity::Info, outJournal_);
    });
    engine_.parser().addListener(&gameEvents_);
    connect(&engine_, &Engine::configErrorRaised, this, [this](const QString& reason) {
        printLine(err_, QStringLiteral("critical error: ") + reason, Severity::Error, errJournal_);
        if (!exiting_) {
            exiting_ = true;
            Q_EMIT exitRequested(CriticalErrorExit);
        }
    });
    connect(&engine_, &Engine::finished, this, [this](int code) {
        if (!exiting_) {
            exiting_ = true;
            Q_EMIT exitRequested(code);
        }
    });
}

HeadlessRun::~HeadlessRun()
{
    engine_.parser().removeListener(&gameEvents_);
}

void HeadlessRun::terminate()
{
    engine_.beginShutdown();
}

} // namespace zentravo
