#pragma once

// The server variables an operator reads and sets over RCON. Names are
// matched without regard to letter case, as the game does.

#include <QByteArray>
#include <QList>

namespace zentravo::gamesim {

class DvarTable {
public:
    void add(const QByteArray& name, const QByteArray& value, const QByteArray& defaultValue, bool readOnly = false);

    bool contains(const QByteArray& name) const;
    QByteArray value(const QByteArray& name) const;
    bool isReadOnly(const QByteArray& name) const;
    // False for an unknown name. Read-only variables are refused too.
    bool set(const QByteArray& name, const QByteArray& value);
    // Read-only variables mirror server state; only the server updates them.
    void update(const QByteArray& name, const QByteArray& value);

    // The answer to a bare variable name; it names the variable as asked.
    QByteArray describe(const QByteArray& askedName) const;

private:
    struct Dvar {
        QByteArray name;
        QByteArray value;
        QByteArray defaultValue;
        bool readOnly = false;
    };
    const Dvar* find(const QByteArray& name) const;
    Dvar* find(const QByteArray& name);

    QList<Dvar> m_dvars;
};

} // namespace zentravo::gamesim
