#include "enforcement/LanguageFilterEditor.h"

#include "logs/EditedSetting.h"

#include "core/Clock.h"
#include "core/Config.h"
#include "core/NumberText.h"
#include "core/RunState.h"
#include "core/SettingsFile.h"
#include "logs/ActivityLog.h"

namespace zentravo {

namespace {

const QString ListKey = QStringLiteral("Lang List");
const QString SwitchKey = QStringLiteral("Lang Filter");
const QString WarnsKey = QStringLiteral("Lang Warn");

} // namespace

LanguageFilterEditor::LanguageFilterEditor(Config& config, SettingsFile& file, ActivityLog& log, Clock& clock,
                                           const RunState& state)
    : config_(config), file_(file), log_(log), state_(state), settle_(clock, SettleMs, [this] { save(); })
{
}

LanguageFilterEditor::~LanguageFilterEditor() = default;

QString LanguageFilterEditor::open()
{
    save(); // what was typed before the page was left is not lost
    settle_.cancel();
    edited_ = false;
    text_ = stored(ListKey).replace(u'%', u'\n');
    return text_;
}

void LanguageFilterEditor::textEdited(const QString& text)
{
    text_ = text;
    edited_ = true;
    settle_.restart();
}

bool LanguageFilterEditor::saveQueued() const
{
    return settle_.pending();
}

void LanguageFilterEditor::flush()
{
    settle_.flush();
}

bool LanguageFilterEditor::save()
{
    settle_.cancel();
    if (!edited_)
        return false;
    QStringList lines = QString(text_).remove(u'\r').split(u'\n');
    // "%" separates the entries in the file, so an entry cannot hold one.
    for (QString& line : lines)
        line.remove(u'%');
    if (!write(ListKey, lines.join(u'%')))
        return false; // kept as edited: the next save tries again
    edited_ = false;
    config_.LangList = stored(ListKey).split(u'%');
    applied();
    return true;
}

bool LanguageFilterEditor::setFilterOn(bool on)
{
    if (!write(SwitchKey, on ? QStringLiteral("1") : QStringLiteral("0")))
        return false;
    config_.LangFilter = stored(SwitchKey).trimmed() == u"1";
    applied();
    return true;
}

bool LanguageFilterEditor::warnsTyped(const QString& text)
{
    // A limit below 0 would kick on the first word like 0 does; only what
    // is a limit is taken, so a box being retyped never changes the rule.
    const std::optional<int> limit = toInt16(text);
    if (!limit || *limit < 0)
        return false;
    if (!write(WarnsKey, QString::number(*limit)))
        return false;
    config_.LangWarn = toInt32(stored(WarnsKey)).value_or(*limit);
    applied();
    return true;
}

QString LanguageFilterEditor::warnsLeft()
{
    save();
    return QString::number(config_.LangWarn);
}

bool LanguageFilterEditor::write(const QString& key, const QString& value)
{
    return writeEditedSetting(file_, log_, state_, key, value);
}

QString LanguageFilterEditor::stored(const QString& key) const
{
    return storedSetting(file_, key);
}

void LanguageFilterEditor::applied()
{
    if (applied_)
        applied_();
}

} // namespace zentravo
