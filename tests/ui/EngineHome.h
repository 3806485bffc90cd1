#pragma once

// The engine of a page test: a test folder, a virtual clock and scripted
// prompts, started up when the test's fixture is ready for it.

#include "engine/Engine.h"
#include "players/OnlineList.h"
#include "players/SlotTable.h"

#include "TestSupport.h"
#include "VirtualClock.h"

namespace zentravo::test {

struct EngineHome {
    TestHome home;
    VirtualClock clock;
    ScriptedPrompts prompts;
    Engine engine{clock, prompts, home.path()};

    explicit EngineHome(const QByteArray& settings = shippedSettings()) : home(settings) {}

    // The start-up sequence: settings loaded, database open, first status asked.
    void startUp()
    {
        engine.start();
        clock.advance(1);
    }

    // A player in a slot as a status reply leaves him: in the slot table and
    // in the online list's row; with his database record when one is given.
    void seat(int slot, const QString& guid, const QString& name, const QString& group, int record = 0)
    {
        PlayerSlot& s = engine.slots()[slot];
        s.Name = name;
        s.Guid = guid;
        s.Group = group;
        s.StatusSlot = slot;
        if (record != 0) {
            s.DbId = record;
            s.DbIdText = QString::number(record);
        }
        engine.onlineList().setCell(slot, OnlineList::Username, name);
        engine.onlineList().setCell(slot, OnlineList::Guid, guid);
        engine.onlineList().setCell(slot, OnlineList::Group, group);
    }
};

} // namespace zentravo::test
