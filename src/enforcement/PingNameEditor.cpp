/*
 * Backs the ping and name settings page without its widgets. Each setting is written through
 * writeEditedSetting, and the running Config is then read back from what the file holds. The
 * "typed" handlers only decide what a box shows, while the "left" handlers and the switches save.
 * When a write fails, a ping value still applies to the running Config, but the two name switches
 * keep their old values.
 */
#include "enforcement/PingNameEditor.h"

#include "logs/EditedSetting.h"

#include "core/Config.h"
#include "core/NumberText.h"
#include "core/RunState.h"
#include "core/SettingsFile.h"
#include "logs/ActivityLog.h"

namespace zentravo {

namespace {

const QString MaxPingKey = QStringLiteral("MaxPing");
const QString MaxPingWarnsKey = QStringLiteral("MaxPingWarns");
const QString UnknownKey = QStringLiteral("Autokick Unknown");
const QString XboxKey = QStringLiteral("Autokick Xbox");

// Digits with an optional leading minus, within 32 bits: no fraction, no blanks.
std::optional<int> wholeNumber(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // A minus is accepted only as the first character of a longer text. "-5" goes on to
        // toInt32, while "-", "5-", "+5" and " 5" are refused here.
        if (!(c >= u'0' && c <= u'9') && !(c == u'-' && i == 0 && text.size() > 1))
            return std::nullopt;
    }
    return toInt32(text);
}

} // namespace

PingNameEditor::PingNameEditor(Config& config, SettingsFile& file, ActivityLog& log, const RunState& state)
    : config_(config), file_(file), log_(log), state_(state)
{
}

QString PingNameEditor::setPingKickerOn(bool on, const QString& boxText)
{
    if (!on) {
        config_.MaxPing = 0; // off at once, even when the file cannot be written
        write(MaxPingKey, QStringLiteral("0"));
        return QStringLiteral("0");
    }
    // The box text is first reduced to a whole number or "0". Ticking the option over a box
    // holding "abc" therefore saves 0, which the kicker treats as off, and the box shows "0".
    const QString shown = maxPingTyped(boxText);
    maxPingLeft(shown);
    return shown;
}

QString PingNameEditor::maxPingTyped(const QString& text)
{
    return wholeNumber(text) ? text : QStringLiteral("0");
}

bool PingNameEditor::maxPingLeft(const QString& text)
{
    const std::optional<int> value = wholeNumber(text);
    if (!value)
        return false; // a field that does not convert changes nothing
    // The number is written in its plain form, so a box holding "007" stores "7". A negative value
    // is stored as it is and, like 0, leaves the kicker off.
    if (!write(MaxPingKey, QString::number(*value))) {
        config_.MaxPing = *value; // still applies to this run
        return false;
    }
    // Falls back to the written value when the stored text does not read as a number.
    config_.MaxPing = toInt32(stored(MaxPingKey)).value_or(*value);
    return true;
}

QString PingNameEditor::maxWarnsTyped(const QString& text)
{
    return wholeNumber(text) ? text : QStringLiteral("1");
}

bool PingNameEditor::maxWarnsLeft(const QString& text)
{
    const std::optional<int> value = wholeNumber(text);
    if (!value)
        return false;
    if (!write(MaxPingWarnsKey, QString::number(*value))) {
        config_.MaxPingWarns = *value;
        return false;
    }
    config_.MaxPingWarns = toInt32(stored(MaxPingWarnsKey)).value_or(*value);
    return true;
}

bool PingNameEditor::setAutokickUnknown(bool on)
{
    if (!write(UnknownKey, on ? QStringLiteral("1") : QStringLiteral("0")))
        return false;
    // Any stored text other than "1" after trimming reads as off.
    config_.AutokickUnknown = stored(UnknownKey).trimmed() == u"1";
    return true;
}

bool PingNameEditor::setAutokickXbox(bool on)
{
    if (!write(XboxKey, on ? QStringLiteral("1") : QStringLiteral("0")))
        return false;
    config_.AutokickXbox = stored(XboxKey).trimmed() == u"1";
    return true;
}

bool PingNameEditor::write(const QString& key, const QString& value)
{
    return writeEditedSetting(file_, log_, state_, key, value);
}

QString PingNameEditor::stored(const QString& key) const
{
    return storedSetting(file_, key);
}

} // namespace zentravo
