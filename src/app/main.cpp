/*
 * The first argument picks one of five one-shot tools (configure, setgroup, unban, players,
 * setup); otherwise the run options choose a headless run or the window. A window run without a
 * usable display stops with a hint before any Qt object exists. Otherwise a QApplication or a
 * plain QCoreApplication is built. A normal run then creates or opens the installation folder,
 * shows the first-run wizard while the display name is still FIRST, builds the Engine with console
 * or widget prompts, connects termination signals, exit requests and the update check, and enters
 * the event loop.
 */
#include "app/ConsoleLine.h"
#include "app/GroupCommand.h"
#include "app/HeadlessRun.h"
#include "app/Options.h"
#include "app/PlayersCommand.h"
#include "app/SetupCommand.h"
#include "app/UnbanCommand.h"
#include "core/TerminationSignals.h"
#include "core/ConsolePrompts.h"
#include "engine/Engine.h"
#include "engine/EngineParts.h"
#include "core/Installation.h"
#include "core/QtClock.h"
#include "core/Version.h"
#include "ui/MainWindow.h"
#include "ui/SetupWizard.h"
#include "update/UpdateCheck.h"
#include "ui/WidgetPrompts.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace zentravo;

namespace {

// Converts to the local 8-bit encoding and flushes at once, so text on stdout and stderr appears
// in the order it was written even when both go to one terminal.
void print(std::FILE* to, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fflush(to);
}

// Unlike the other tools, configure looks for help itself (both --help and -h) and exits 1, not 2,
// on bad arguments.
int runConfigure(const QStringList& args)
{
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        print(stdout, configureUsageText());
        return 0;
    }
    QString error;
    ServerBlockRequest request = parseConfigureArguments(args, &error);
    if (!error.isEmpty()) {
        print(stderr, QStringLiteral("zentravo configure: %1\n").arg(error));
        return 1;
    }
    // QDir treats an empty path as the current directory, so an empty home means the current
    // directory here. The absolute path replaces request.home before writeServerBlock sees it.
    const Installation install{QDir(request.home).absolutePath()};
    bool created = false;
    if (!install.ensureCreated(&created, &error)) {
        print(stderr, QStringLiteral("zentravo configure: %1\n").arg(error));
        return 1;
    }
    if (created)
        print(stdout, QStringLiteral("Created a new installation in %1\n").arg(install.home));
    request.home = install.home;
    if (!writeServerBlock(request, &error)) {
        print(stderr, QStringLiteral("zentravo configure: %1\n").arg(error));
        return 1;
    }
    print(stdout, QStringLiteral("Configured %1 for %2:%3\n").arg(install.settingsPath(), request.host).arg(request.port));
    return 0;
}

// The four parse-then-run tools share one shape: help wins over any parse error, a parse error
// exits 2 with the usage text, and otherwise the outcome's out and err are printed and its exit
// code returned.
int runSetGroupCommand(const QStringList& args)
{
    QString error;
    const SetGroupRequest request = parseSetGroupArguments(args, &error);
    if (request.help) {
        print(stdout, setGroupUsageText());
        return 0;
    }
    if (!error.isEmpty()) {
        print(stderr, QStringLiteral("zentravo setgroup: %1\n\n%2").arg(error, setGroupUsageText()));
        return 2;
    }
    QtClock clock;
    const CommandOutcome outcome = runSetGroup(request, clock);
    print(stdout, outcome.out);
    print(stderr, outcome.err);
    return outcome.exitCode;
}

int runUnbanCommand(const QStringList& args)
{
    QString error;
    const UnbanRequest request = parseUnbanArguments(args, &error);
    if (request.help) {
        print(stdout, unbanUsageText());
        return 0;
    }
    if (!error.isEmpty()) {
        print(stderr, QStringLiteral("zentravo unban: %1\n\n%2").arg(error, unbanUsageText()));
        return 2;
    }
    QtClock clock;
    const CommandOutcome outcome = runUnban(request, clock);
    print(stdout, outcome.out);
    print(stderr, outcome.err);
    return outcome.exitCode;
}

int runPlayersCommand(const QStringList& args)
{
    QString error;
    const PlayersRequest request = parsePlayersArguments(args, &error);
    if (request.help) {
        print(stdout, playersUsageText());
        return 0;
    }
    if (!error.isEmpty()) {
        print(stderr, QStringLiteral("zentravo players: %1\n\n%2").arg(error, playersUsageText()));
        return 2;
    }
    QtClock clock;
    // Buffered line by line; a million records are written as they are read.
    const CommandOutcome outcome = runPlayers(request, clock, [](const QString& line) {
        std::fputs(line.toLocal8Bit().constData(), stdout);
    });
    // The streamed lines are written without flushing, so stdout is flushed once here, before err
    // is printed.
    std::fflush(stdout);
    print(stderr, outcome.err);
    return outcome.exitCode;
}

int runSetupCommand(const QStringList& args)
{
    QString error;
    const SetupRequest request = parseSetupArguments(args, &error);
    if (request.help) {
        print(stdout, setupUsageText());
        return 0;
    }
    if (!error.isEmpty()) {
        print(stderr, QStringLiteral("zentravo setup: %1\n\n%2").arg(error, setupUsageText()));
        return 2;
    }
    QtClock clock;
    // Progress text is flushed as it arrives, so each question is visible before stdin is read.
    // The final out and err follow afterwards.
    const CommandOutcome outcome = runSetup(request, clock, stdin, [](const QString& text) { print(stdout, text); });
    print(stdout, outcome.out);
    print(stderr, outcome.err);
    return outcome.exitCode;
}

constexpr auto NoDisplayText =
    "zentravo: no display found (neither DISPLAY nor WAYLAND_DISPLAY is usable), so the window cannot open.\n"
    "Run without a window with: zentravo --headless\n";

bool haveEnv(const char* name)
{
    // A variable that is unset and one that is set but empty both count as missing.
    return !qEnvironmentVariableIsEmpty(name);
}

// The platform plugin ends the program when it cannot reach the display;
// while the window's application object is built, that becomes the same hint.
void displayFailureHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Every message is echoed while this handler is installed, not only the fatal one.
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    if (type == QtFatalMsg) {
        std::fputs(NoDisplayText, stderr);
        std::fflush(stderr);
        // _Exit ends the process at once, without static destructors or atexit handlers, so
        // nothing else runs after the fatal platform error.
        std::_Exit(1);
    }
}

std::unique_ptr<QCoreApplication> makeWindowApplication(int& argc, char* argv[])
{
    // The handler covers only the QApplication constructor. The previous handler is restored right
    // after, so later fatal messages do not print the display hint.
    const QtMessageHandler previous = qInstallMessageHandler(displayFailureHandler);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    return app;
}

} // namespace

int main(int argc, char* argv[])
{
    QStringList args;
    // Arguments are decoded with the local 8-bit encoding before any application object exists, so
    // choosing a tool needs no QCoreApplication.
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));

    const bool configure = !args.isEmpty() && args.first() == u"configure";
    const QString word = args.value(0);
    const bool setGroup = word == u"setgroup";
    const bool unban = word == u"unban";
    const bool players = word == u"players";
    const bool setup = word == u"setup";
    const bool tool = configure || setGroup || unban || players || setup;
    // Tools skip parseRunOptions, so options keeps its defaults: no error, no help, no version.
    const RunOptions options = tool ? RunOptions{} : parseRunOptions(args);
    // Only the window needs a display.
    const bool windowRun = !(tool || options.headless || options.help || options.version || !options.error.isEmpty());
    // Checked before QApplication is built, so a missing display ends with the hint instead of a
    // platform plugin abort. Any non-empty QT_QPA_PLATFORM leaves the decision to the plugin.
    if (windowRun && !haveEnv("QT_QPA_PLATFORM") && !haveEnv("DISPLAY") && !haveEnv("WAYLAND_DISPLAY")) {
        std::fputs(NoDisplayText, stderr);
        return 1;
    }
    std::unique_ptr<QCoreApplication> app;
    // Only the window run builds a QApplication. Tools, headless runs, help, version and option
    // errors use a QCoreApplication, which needs no display.
    if (windowRun)
        app = makeWindowApplication(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zentravo"));
    QCoreApplication::setApplicationVersion(QLatin1String(VersionText));

    // Tools are dispatched before the run options are looked at; each gets the arguments that
    // follow its word.
    if (configure)
        return runConfigure(args.mid(1));
    if (setGroup)
        return runSetGroupCommand(args.mid(1));
    if (unban)
        return runUnbanCommand(args.mid(1));
    if (players)
        return runPlayersCommand(args.mid(1));
    if (setup)
        return runSetupCommand(args.mid(1));
    // An option error is reported before help or version and exits 1, with the usage text filled
    // in with the default home and log host.
    if (!options.error.isEmpty()) {
        print(stderr, QStringLiteral("zentravo: %1\n\n%2").arg(options.error, usageText().arg(Installation::defaultHome(), QLatin1String(DefaultLogHost))));
        return 1;
    }
    if (options.help) {
        print(stdout, usageText().arg(Installation::defaultHome(), QLatin1String(DefaultLogHost)));
        return 0;
    }
    if (options.version) {
        print(stdout, QStringLiteral("zentravo %1\n").arg(QLatin1String(VersionText)));
        return 0;
    }

    // Here an empty --home falls back to the per-user folder, made absolute.
    const Installation install{QDir(options.home.isEmpty() ? Installation::defaultHome() : options.home).absolutePath()};
    bool created = false;
    QString error;
    if (!install.ensureCreated(&created, &error)) {
        print(stderr, QStringLiteral("zentravo: %1\n").arg(error));
        return 1;
    }
    // The creation notice goes to stdout for a headless run and to stderr when the window opens.
    if (created)
        print(options.headless ? stdout : stderr,
              QStringLiteral("Created a new installation in %1 from the default settings\n").arg(install.home));

    // A display name of FIRST marks a folder whose server was never configured. A headless run
    // cannot ask for the settings, so it prints the configure hint and exits 3.
    const bool unconfigured = install.displayName() == u"FIRST";
    if (unconfigured && options.headless) {
        print(stderr, configureHint(install.home));
        return 3;
    }

    QtClock clock;
    // Boxes without a window go to standard error, in the journal's form when that is the journal.
    const bool promptsToJournal = isJournalStream(stderr);
    ConsolePrompts consolePrompts([promptsToJournal](const QString& line, PromptIcon icon) {
        printLine(stderr, line, promptSeverity(icon), promptsToJournal);
    });
    WidgetPrompts widgetPrompts;
    // A first run opens the setup wizard alone; closing it ends the program.
    if (unconfigured && !options.headless) {
        // The wizard runs its own exec loop before the Engine exists, so the engine is built only
        // once the first setup has been accepted.
        SetupWizard wizard(clock, widgetPrompts, install.settingsPath(), SetupWizard::Mode::FirstRun);
        // Widget prompts are parented to the wizard while it is open, so their boxes show over it.
        // The parent is cleared before the wizard is destroyed at the end of this block.
        widgetPrompts.setParent(&wizard);
        if (!options.logHost.isEmpty())
            wizard.check().setLogHostOverride(options.logHost, options.logPort);
        if (wizard.exec() != QDialog::Accepted)
            return 0;
        widgetPrompts.setParent(nullptr);
    }
    // Headless runs report through standard error; the window run uses message boxes.
    Prompts& prompts = options.headless ? static_cast<Prompts&>(consolePrompts) : widgetPrompts;
    Engine engine(clock, prompts, install.home);
    if (!options.logHost.isEmpty())
        engine.setLogHost(options.logHost, options.logPort);

    TerminationSignals signals;
    std::unique_ptr<HeadlessRun> headless;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<UpdateCheck> updates;
    // The termination signals only ask the headless runner or the window to stop. The program
    // exits through the queued exitRequested or Engine::finished connection, so exit is called
    // from the event loop and not inside the emitting call.
    if (options.headless) {
        headless = std::make_unique<HeadlessRun>(engine);
        QObject::connect(headless.get(), &HeadlessRun::exitRequested, app.get(), &QCoreApplication::exit,
                         Qt::QueuedConnection);
        QObject::connect(&signals, &TerminationSignals::received, headless.get(), &HeadlessRun::terminate);
    } else {
        window = std::make_unique<MainWindow>(engine);
        widgetPrompts.setParent(window.get());
        QObject::connect(&engine, &Engine::finished, app.get(), &QCoreApplication::exit, Qt::QueuedConnection);
        QObject::connect(&signals, &TerminationSignals::received, window.get(), &MainWindow::requestShutdown);
        window->show();
        // The update check asks nothing of the engine; an accepted update is
        // opened through the desktop shell once the program has shut down.
        updates = std::make_unique<UpdateCheck>(clock, prompts, install.settingsPath());
        // updates is declared after window, so it is destroyed first. The window is also the
        // connection's context, so this lambda cannot run on a destroyed window.
        QObject::connect(updates.get(), &UpdateCheck::updateChosen, window.get(),
                         [&engine, shown = window.get()](const QString& address) {
                             engine.openOnExit(address);
                             shown->requestShutdown();
                         });
        QObject::connect(&engine, &Engine::openShell, app.get(),
                         [](const QString& target) { QDesktopServices::openUrl(QUrl(target)); });
        updates->reloadSettings();
        window->setUpdateCheck(updates.get());
        window->setUpdateCheck(updates.get());
    }
    // The engine starts only after the runner or window is connected to it. loadFirst then follows
    // only for the window run that has just passed the wizard.
    engine.start();
    if (unconfigured && !options.headless)
        engine.loadFirst();
    // The code passed to QCoreApplication::exit by the connections above becomes the program's
    // exit status.
    return app->exec();
}
