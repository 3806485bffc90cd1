#include "app/HeadlessRun.h"

#include "engine/Engine.h"
#include "link/RconTransport.h"
#include "logfeed/LogParser.h"
#include "logs/ActivityLog.h"

namespace zentravo {

HeadlessRun::HeadlessRun(Engine& engine, std::FILE* out, std::FILE* err, QObject* parent)
    : QObject(parent), engine_(engine), out_(out), err_(err), gameEvents_(out)
{
    connect(&engine_.log(), &ActivityLog::reported, this, [this](const QString& line, Severity) {
        std::fprintf(out_, "%s\n", line.toLocal8Bit().constData());
        std::fflush(out_);
    });
    // The game as it happens: chat as the chat view shows it; joins, quits and kills.
    connect(&engine_.log().chatView(), &LogView::lineAppended, this, [this](const LogLine& line) {
        std::fprintf(out_, "chat %s\n", line.text().toLocal8Bit().constData());
        std::fflush(out_);
    });
    // What the program says and does on the server: replies, messages, kicks.
    connect(&engine_.transport(), &RconTransport::commandSent, this, [this](const QString& command) {
        std::fprintf(out_, "sent %s\n", command.toLocal8Bit().constData());
        std::fflush(out_);
    });
    engine_.parser().addListener(&gameEvents_);
    connect(&engine_, &Engine::configErrorRaised, this, [this](const QString& reason) {
        std::fprintf(err_, "critical error: %s\n", reason.toLocal8Bit().constData());
        std::fflush(err_);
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
