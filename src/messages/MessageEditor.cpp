#include "messages/MessageEditor.h"

#include "logs/EditedSetting.h"

#include "core/Clock.h"
#include "core/Config.h"
#include "core/NumberText.h"
#include "core/RunState.h"
#include "core/SettingsFile.h"
#include "link/CommandQueue.h"
#include "link/Reasons.h"
#include "logs/ActivityLog.h"
#include "core/AnnounceModes.h"

namespace zentravo {

namespace {

const QString TimeEnKey = QStringLiteral("Time EN");
const QString TimeInKey = QStringLiteral("Time In");

} // namespace

MessageEditor::MessageEditor(Config& config, SettingsFile& file, ActivityLog& log, Clock& clock, const RunState& state,
                             CommandQueue& queue, Reasons& reasons)
    : config_(config), file_(file), log_(log), state_(state), queue_(queue), reasons_(reasons),
      settle_(clock, SettleMs, [this] { save(); })
{
}

MessageEditor::~MessageEditor() = default;

QString MessageEditor::settingsKey(Kind kind)
{
    switch (kind) {
    case Kind::TimedMessages:
        return QStringLiteral("Time List");
    case Kind::Rules:
        return QStringLiteral("Rules List");
    case Kind::Reasons:
        return QStringLiteral("Reasons List");
    case Kind::None:
        break;
    }
    return {};
}

QString MessageEditor::open(Kind kind)
{
    save();
    settle_.cancel();
    kind_ = kind;
    edited_ = false;
    text_ = kind == Kind::None ? QString() : stored(settingsKey(kind)).replace(u'%', u'\n');
    return text_;
}

void MessageEditor::textEdited(const QString& text)
{
    if (kind_ == Kind::None)
        return; // nothing opened: there is no key this text belongs to
    text_ = text;
    edited_ = true;
    settle_.restart();
}

bool MessageEditor::saveQueued() const
{
    return settle_.pending();
}

void MessageEditor::flush()
{
    settle_.flush();
}

bool MessageEditor::save()
{
    settle_.cancel();
    // Only what was typed since the last open or save is written: a kind
    // never opened or never changed has nothing of its own to store.
    if (kind_ == Kind::None || !edited_)
        return false;
    QStringList lines = QString(text_).remove(u'\r').split(u'\n');
    // "%" separates the entries in the file, so an entry cannot hold one.
    for (QString& line : lines)
        line.remove(u'%');
    const QString key = settingsKey(kind_);
    const QString value = lines.join(u'%');
    if (!write(key, value))
        return false; // kept as edited: the next save tries again
    edited_ = false;

    const QStringList entries = stored(key).split(u'%');
    switch (kind_) {
    case Kind::TimedMessages:
        // A changed list restarts the rotation from its first entry.
        config_.TimeList = entries;
        break;
    case Kind::Rules:
        config_.RulesList = entries;
        queue_.setRuleCount(static_cast<int>(entries.size()));
        break;
    case Kind::Reasons:
        config_.ReasonsList = entries;
        reasons_.setList(entries);
        break;
    case Kind::None:
        break;
    }
    applied();
    return true;
}

bool MessageEditor::setTimedMessagesOn(bool on)
{
    if (!write(TimeEnKey, on ? QStringLiteral("1") : QStringLiteral("0")))
        return false;
    // Switching on restarts the rotation (the subsystem sees the change).
    config_.TimeEN = stored(TimeEnKey).trimmed() == u"1";
    applied();
    return true;
}

QString MessageEditor::delayTyped(const QString& text)
{
    QString shown = text;
    if (const auto seconds = toInt16(text)) { // a whole number, as isINT takes it
        config_.TimeIn = *seconds;
    } else {
        shown = QString::number(DefaultDelay);
        config_.TimeIn = DefaultDelay;
    }
    applied();
    return shown;
}

QString MessageEditor::delayLeft(const QString& text)
{
    // Below one second a message would go out on every tick: "00" and "-5"
    // are no better delays than "0".
    const auto seconds = toInt16(text);
    const QString shown = seconds && *seconds >= 1 ? QString::number(*seconds) : QString::number(DefaultDelay);
    if (write(TimeInKey, shown)) {
        config_.TimeIn = toInt16(stored(TimeInKey)).value_or(DefaultDelay);
    } else {
        config_.TimeIn = shown.toInt(); // the delay still applies to this run
    }
    applied();
    return shown;
}

bool MessageEditor::setAnnounceModes(const QStringList& values)
{
    const QString key = AnnounceModes::settingsKey();
    if (!write(key, AnnounceModes::fromValues(values).valueText()))
        return false;
    config_.PMSettings = stored(key).split(u';');
    applied();
    return true;
}

bool MessageEditor::write(const QString& key, const QString& value)
{
    return writeEditedSetting(file_, log_, state_, key, value);
}

QString MessageEditor::stored(const QString& key) const
{
    return storedSetting(file_, key);
}

void MessageEditor::applied()
{
    if (applied_)
        applied_();
}

} // namespace zentravo
