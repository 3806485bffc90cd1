#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace zentravo {

// Takes the [Permissions] lines of the settings file when they are read. The
// group table implements it; the settings loader needs to know no more.
class PermissionsSection {
public:
    virtual ~PermissionsSection() = default;
    // An error text when the lines cannot be used; a note for the operator in *note.
    virtual std::optional<QString> load(const QStringList& lines, QString* note = nullptr) = 0;
};

} // namespace zentravo
