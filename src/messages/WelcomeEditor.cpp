#include "messages/WelcomeEditor.h"

#include "logs/EditedSetting.h"

#include "core/Clock.h"
#include "core/Config.h"
#include "core/RunState.h"
#include "core/SettingsFile.h"
#include "logs/ActivityLog.h"
#include "messages/WelcomeMessage.h"

namespace zentravo {

namespace {

const QString TemplateKey = QStringLiteral("WM");
const QString SwitchKey = QStringLiteral("Welcome M");

} // namespace

WelcomeEditor::WelcomeEditor(Config& config, SettingsFile& file, ActivityLog& log, Clock& clock,
                             const RunState& state, WelcomeMessage& welcome)
    : config_(config), file_(file), log_(log), state_(state), welcome_(welcome),
      settle_(clock, SettleMs, [this] { flush(); })
{
}

WelcomeEditor::~WelcomeEditor() = default;

void WelcomeEditor::templateEdited(const QString& text)
{
    // The next greeting uses it at once; the file is written once typing settles.
    text_ = SettingsFile::cleanValue(text);
    config_.WelcomeMessage = text_;
    edited_ = true;
    settle_.restart();
}

QString WelcomeEditor::restoreDefault()
{
    templateEdited(WelcomeMessage::DefaultTemplate);
    return WelcomeMessage::DefaultTemplate;
}

bool WelcomeEditor::saveQueued() const
{
    return settle_.pending();
}

bool WelcomeEditor::flush()
{
    settle_.cancel();
    if (!edited_)
        return false;
    // The held text, not the running value: a settings reload meanwhile
    // put back what the file held.
    if (!write(TemplateKey, text_))
        return false; // kept as edited: the next save tries again
    edited_ = false;
    config_.WelcomeMessage = stored(TemplateKey);
    return true;
}

bool WelcomeEditor::setWelcomeOn(bool on)
{
    const bool written = write(SwitchKey, on ? QStringLiteral("1") : QStringLiteral("0"));
    config_.WelcomeM = written ? stored(SwitchKey).trimmed() == u"1" : on;
    if (!config_.WelcomeM)
        welcome_.dropHeld();
    return written;
}

void WelcomeEditor::preview(const QString& text)
{
    welcome_.preview(text);
}

bool WelcomeEditor::write(const QString& key, const QString& value)
{
    return writeEditedSetting(file_, log_, state_, key, value);
}

QString WelcomeEditor::stored(const QString& key) const
{
    return storedSetting(file_, key);
}

} // namespace zentravo
