#pragma once

#include "enforcement/RestrictedItems.h"

#include <QString>

#include <functional>
#include <optional>

namespace zentravo {

class ActivityLog;
class SettingsFile;
struct Config;
struct RunState;

// What the Restrictions page does, without the widgets: the forbidden items
// of the ten lists and the "Max Warnings:" box. Every change writes its key
// at once and takes the running value back from what the file now holds, so
// the settings and the rule never disagree.
class RestrictionsEditor {
public:
    static QString weaponsKey() { return QStringLiteral("Weapons"); }
    static QString warnsKey() { return QStringLiteral("Weapon Warns"); }

    RestrictionsEditor(Config& config, SettingsFile& file, ActivityLog& log, const RunState& state);

    // Called after a save changed the configuration: the owner lets the
    // subsystems apply it (the weapon rule reads its flags there).
    void setAppliedHandler(std::function<void()> handler) { applied_ = std::move(handler); }

    // The forbidden items as the running settings hold them (a short stored
    // value allows the items it does not reach).
    restricted::Flags forbidden() const;
    // The warnings before the kick, as the running settings hold them.
    int warnLimit() const;
    // Whether every item of the category's list is forbidden.
    bool categoryForbidden(int category) const;

    // The page's selection of all items: written whole, all 87 flags.
    bool setForbidden(const restricted::Flags& flags);
    // The category option: forbids or allows every item of its list.
    bool setCategoryForbidden(int category, bool forbidden);

    // The box while typing: a whole number of warnings is taken and saved at
    // once; anything else is neither taken nor written.
    void warnsTyped(const QString& text);
    // The box on leaving: what is no number of warnings becomes "0", then
    // the value is taken and saved. Returns the text the box shows.
    QString warnsLeft(const QString& text);

private:
    static std::optional<int> warningCount(const QString& text);
    bool write(const QString& key, const QString& value);
    QString stored(const QString& key) const;
    void applied();

    Config& config_;
    SettingsFile& file_;
    ActivityLog& log_;
    const RunState& state_;
    std::function<void()> applied_;
};

} // namespace zentravo
