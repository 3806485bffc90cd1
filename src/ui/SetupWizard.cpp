/*
 * Collects the server's five values in a form, fills them at first from the settings file, and
 * runs a ServerCheck that reports through its progress, failed and passed signals. The main button
 * acts by the check's state. After the check passes it accepts the dialog, and while the check
 * runs it cancels it. Otherwise it cleans the URL, refuses a bad entry before any traffic, and
 * starts the check. setRunning keeps the fields read-only and an application override cursor in
 * step with the running state. busyCursor_ makes each cursor push get exactly one restore,
 * including on close and destruction.
 */
#include "ui/SetupWizard.h"

#include "core/Prompts.h"
#include "core/SettingsFile.h"
#include "core/Version.h"
#include "engine/Engine.h"
#include "link/CommandQueue.h"

#include <QApplication>
#include <QClipboard>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace zentravo {

namespace {

// Clicking the URL field selects it whole, so a pasted address replaces it.
class SelectAllLineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        QLineEdit::mousePressEvent(event);
        // The base handler runs first and places the cursor; selectAll then replaces that with a
        // whole-field selection.
        selectAll();
    }
};

// Good lines are blue and bad lines red; Plain, and any value not named in the switch, fall
// through to black.
QColor toneColour(CheckTone tone)
{
    switch (tone) {
    case CheckTone::Good:
        return Qt::blue;
    case CheckTone::Bad:
        return Qt::red;
    case CheckTone::Plain:
        break;
    }
    return Qt::black;
}

} // namespace

SetupWizard::SetupWizard(Clock& clock, Prompts& prompts, const QString& settingsPath, Mode mode, QWidget* parent)
    : QDialog(parent), prompts_(prompts), check_(clock)
{
    setWindowTitle(mode == Mode::FirstRun ? QStringLiteral("Zentravo - Server Creation")
                                          : QStringLiteral("Zentravo - Server Settings"));
    check_.setSettingsPath(settingsPath);
    // The fields start from what the settings file holds, so reopening the dialog shows the saved
    // server.
    const ServerEntry stored = storedServerEntry(settingsPath);

    name_ = new QLineEdit(stored.displayName, this);
    name_->setObjectName(QStringLiteral("serverName"));
    address_ = new QLineEdit(stored.address, this);
    address_->setObjectName(QStringLiteral("serverAddress"));
    port_ = new QLineEdit(stored.port, this);
    port_->setObjectName(QStringLiteral("serverPort"));
    password_ = new QLineEdit(stored.password, this);
    password_->setObjectName(QStringLiteral("rconPassword"));
    password_->setEchoMode(QLineEdit::Password);
    url_ = new SelectAllLineEdit(stored.logUrl, this);
    url_->setObjectName(QStringLiteral("logUrl"));
    url_->setPlaceholderText(QStringLiteral("http://HOST/PATH"));

    auto* help = new QPushButton(QStringLiteral("?"), this);
    help->setObjectName(QStringLiteral("urlHelp"));
    help->setFixedWidth(28);
    connect(help, &QPushButton::clicked, this, [this] {
        prompts_.inform(QStringLiteral("GameServer Log URL"),
                        QStringLiteral("To get your GameServer Log URL, Log into GameServers and click on info under "
                                       "your server. Click 'View Log URL' and paste the url in this box."));
        // Focus goes back to the URL field after the information box, ready for a paste.
        url_->setFocus();
    });
    auto* paste = new QPushButton(QStringLiteral("P"), this);
    paste->setObjectName(QStringLiteral("urlPaste"));
    paste->setToolTip(QStringLiteral("Paste the clipboard into the URL field"));
    paste->setFixedWidth(28);
    connect(paste, &QPushButton::clicked, this,
            [this] { url_->setText(QGuiApplication::clipboard()->text().trimmed()); });
    auto* urlRow = new QHBoxLayout;
    urlRow->addWidget(url_, 1);
    urlRow->addWidget(help);
    urlRow->addWidget(paste);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Server Name:"), name_);
    form->addRow(QStringLiteral("Ip:"), address_);
    form->addRow(QStringLiteral("Port:"), port_);
    form->addRow(QStringLiteral("Rcon Password:"), password_);
    form->addRow(QStringLiteral("Log File URL:"), urlRow);

    progress_ = new QTextEdit(this);
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setReadOnly(true);
    progress_->setVisible(false);
    progress_->setMinimumHeight(140);

    mainButton_ = new QPushButton(QStringLiteral("Save"), this);
    mainButton_->setObjectName(QStringLiteral("mainButton"));
    mainButton_->setDefault(true);
    connect(mainButton_, &QPushButton::clicked, this, &SetupWizard::mainButtonClicked);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(progress_, 1);
    layout->addWidget(mainButton_, 0, Qt::AlignRight);
    setMinimumWidth(460);

    connect(&check_, &ServerCheck::progress, this, &SetupWizard::addProgress);
    // A failed check returns the dialog to idle: fields editable, button back to "Save", and the
    // failure shown as an error box.
    connect(&check_, &ServerCheck::failed, this, [this](const CheckFailure& failure) {
        setRunning(false);
        mainButton_->setText(QStringLiteral("Save"));
        prompts_.error(failure.title, failure.text);
    });
    // After passing, the next click on the main button takes the Step::Passed branch and accepts
    // the dialog.
    connect(&check_, &ServerCheck::passed, this, [this] {
        setRunning(false);
        mainButton_->setText(QStringLiteral("Continue"));
    });
}

SetupWizard::~SetupWizard()
{
    // Releases the override cursor if the dialog is destroyed while a check is still running; when
    // busyCursor_ is already false this leaves the cursor alone.
    setRunning(false);
}

bool SetupWizard::openFromMenu(Engine& engine, QWidget* parent)
{
    SetupWizard wizard(engine.clock(), engine.prompts(), engine.settings().path(), Mode::Normal, parent);
    // The check gets the engine's log host only when it differs from the default host or from port
    // 80.
    if (engine.logHost() != QLatin1String(DefaultLogHost) || engine.logPort() != 80)
        wizard.check().setLogHostOverride(engine.logHost(), engine.logPort());
    // No queued line may go out between the checks' requests.
    const bool queueRunning = engine.queue().isRunning();
    engine.queue().stop();
    const bool saved = wizard.exec() == QDialog::Accepted;
    // The queue is restarted only if it was running before, so a queue that was already stopped
    // stays stopped.
    if (queueRunning)
        engine.queue().start();
    if (!saved)
        return false;
    // updateConfig runs before this returns, and the wait cursor covers only that call.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    engine.updateConfig();
    QApplication::restoreOverrideCursor();
    return true;
}

QStringList SetupWizard::progressLines() const
{
    // Empty lines are dropped, so the result holds only the appended progress lines.
    return progress_->toPlainText().split(u'\n', Qt::SkipEmptyParts);
}

void SetupWizard::done(int result)
{
    // accept, reject and closing the window all pass through done, so a running check is cancelled
    // before the dialog closes.
    check_.cancel();
    setRunning(false);
    QDialog::done(result);
}

void SetupWizard::mainButtonClicked()
{
    // Passed is tested before running, so "Continue" always accepts and never restarts the check.
    if (check_.step() == ServerCheck::Step::Passed) {
        accept();
        return;
    }
    if (check_.running()) {
        check_.cancel();
        setRunning(false);
        mainButton_->setText(QStringLiteral("Save"));
        return;
    }
    // The cleaned URL is written back into the field, so the operator sees the exact value that is
    // judged and checked.
    url_->setText(SettingsFile::cleanValue(url_->text()).trimmed());
    progress_->clear();
    // The entry is judged first: a refused one shows its box with no traffic.
    if (const auto problem = ServerCheck::entryProblem(enteredValues())) {
        prompts_.error(problem->title, problem->text);
        return;
    }
    // The fields are locked before the check starts, and enteredValues is read again, so the
    // checked values are the ones just judged.
    mainButton_->setText(QStringLiteral("Cancel"));
    setRunning(true);
    check_.start(enteredValues());
}

void SetupWizard::setRunning(bool running)
{
    // The progress view stays visible after a run as long as it has lines, so the trace of a
    // failed check remains readable.
    progress_->setVisible(running || !progress_->document()->isEmpty());
    for (QLineEdit* field : {name_, address_, port_, password_, url_})
        field->setReadOnly(running);
    // Qt override cursors stack, so every set needs its own restore; the flag allows at most one
    // push at a time.
    if (running == busyCursor_)
        return;
    busyCursor_ = running;
    if (running)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

void SetupWizard::addProgress(const QString& line, CheckTone tone)
{
    // The colour is set before append so that the new line takes the tone's colour.
    progress_->setTextColor(toneColour(tone));
    progress_->append(line);
}

ServerEntry SetupWizard::enteredValues() const
{
    // The values follow ServerEntry's field order: name, address, port, password, URL.
    return {name_->text(), address_->text(), port_->text(), password_->text(), url_->text()};
}

} // namespace zentravo
