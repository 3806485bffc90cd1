/*
 * Keeps server variables in a list in the order they were added and looks them up by name with
 * sameWord. The stored value changes through set(), which refuses read-only entries, and through
 * update(), which does not.
 */
#include "DvarTable.h"

#include "SimText.h"

#include <utility>

namespace zentravo::gamesim {

void DvarTable::add(const QByteArray& name, const QByteArray& value, const QByteArray& defaultValue, bool readOnly)
{
    m_dvars.append({name, value, defaultValue, readOnly});
}

const DvarTable::Dvar* DvarTable::find(const QByteArray& name) const
{
    // A linear scan. If a name was added twice, the first entry always wins.
    for (const Dvar& dvar : m_dvars) {
        if (sameWord(dvar.name, name))
            return &dvar;
    }
    return nullptr;
}

DvarTable::Dvar* DvarTable::find(const QByteArray& name)
{
    // Reuses the const lookup; casting the constness away is sound because this overload only runs
    // on a non-const table.
    return const_cast<Dvar*>(std::as_const(*this).find(name));
}

bool DvarTable::contains(const QByteArray& name) const
{
    return find(name) != nullptr;
}

QByteArray DvarTable::value(const QByteArray& name) const
{
    const Dvar* dvar = find(name);
    return dvar ? dvar->value : QByteArray();
}

bool DvarTable::isReadOnly(const QByteArray& name) const
{
    const Dvar* dvar = find(name);
    return dvar && dvar->readOnly;
}

bool DvarTable::set(const QByteArray& name, const QByteArray& value)
{
    Dvar* dvar = find(name);
    if (!dvar || dvar->readOnly)
        return false;
    // The new value is stored as given, with no type or range check.
    dvar->value = value;
    return true;
}

void DvarTable::update(const QByteArray& name, const QByteArray& value)
{
    // Unknown names are ignored silently, unlike set(), which reports them.
    if (Dvar* dvar = find(name))
        dvar->value = value;
}

QByteArray DvarTable::describe(const QByteArray& askedName) const
{
    const Dvar* dvar = find(askedName);
    if (!dvar)
        return {};
    // Echoes the name as typed: asking for "SV_HOSTNAME" begins the answer with "SV_HOSTNAME" even
    // though the entry is stored as "sv_hostname".
    return '"' + askedName + "\" is: \"" + dvar->value + "^7\" default: \"" + dvar->defaultValue + "^7\"\n";
}

} // namespace zentravo::gamesim
