#pragma once

// Text commands that drive the simulated server: typed on the control
// channel, or timed in a scenario file as "SECONDS COMMAND ...".

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace zentravo::gamesim {

class GameSim;

struct ScriptResult {
    bool ok = true;
    // What the control channel answers: one "ok ..."/"error ..." line, or
    // several lines closed by a line holding only ".".
    QList<QByteArray> lines;
};

ScriptResult runScriptCommand(GameSim& sim, const QByteArray& line);

struct ScenarioEvent {
    qint64 atMs = 0;
    QByteArray command;
    int line = 0;
};

// Blank lines and lines starting with "#" are skipped; events keep file
// order for equal times.
std::optional<QList<ScenarioEvent>> parseScenario(const QByteArray& text, QString* error);

// The command reference, shared by "help" and --help.
QByteArray scriptHelp();

} // namespace zentravo::gamesim
