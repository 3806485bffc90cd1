#pragma once

#include "app/GameEventPrinter.h"

#include <QObject>

#include <cstdio>

namespace zentravo {

class Engine;

// The engine without a window: every report is printed as it is logged, one
// line each (with its severity for the systemd journal), and any way into the
// critical error state ends the run with status 2, so a daemon never looks
// alive while doing nothing.
class HeadlessRun : public QObject {
    Q_OBJECT
public:
    static constexpr int CriticalErrorExit = 2;

    HeadlessRun(Engine& engine, std::FILE* out = stdout, std::FILE* err = stderr, QObject* parent = nullptr);
    ~HeadlessRun() override;

    // SIGINT/SIGTERM: the orderly shut-down, then exit 0.
    void terminate();

Q_SIGNALS:
    void exitRequested(int code);

private:
    Engine& engine_;
    std::FILE* out_;
    std::FILE* err_;
    bool outJournal_;
    bool errJournal_;
    GameEventPrinter gameEvents_;
    bool exiting_ = false;
};

} // namespace zentravo
