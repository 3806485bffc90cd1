#pragma once

// Small fixtures shared by the tests: a scripted answerer for message boxes
// and a throw-away program folder holding the shipped settings.

#include "core/Prompts.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <optional>

namespace zentravo::test {

class ScriptedPrompts final : public Prompts {
public:
    QList<Prompt> asked;
    QList<PromptAnswer> answers; // taken in order; the safe answer when empty

    PromptAnswer ask(const Prompt& prompt) override
    {
        asked.append(prompt);
        return answers.isEmpty() ? safeAnswer(prompt.buttons) : answers.takeFirst();
    }
    std::optional<QString> askText(const QString&, const QString&, const QString&) override { return std::nullopt; }

    QList<ReasonRequest> reasonsAsked;
    // Taken in order: a reason ("" = No Reason, or Yes to a ban), or no value
    // for Cancel / No; declined when empty.
    QList<std::optional<QString>> reasonAnswers;
    // Runs while the question is open, before it is answered: what happens
    // on the server while the operator looks at the dialog.
    std::function<void()> whileReasonOpen;

    std::optional<QString> askReason(const ReasonRequest& request) override
    {
        reasonsAsked.append(request);
        if (whileReasonOpen)
            whileReasonOpen();
        return reasonAnswers.isEmpty() ? std::nullopt : reasonAnswers.takeFirst();
    }

    QStringList titles() const
    {
        QStringList all;
        for (const Prompt& p : asked)
            all.append(p.title);
        return all;
    }
};

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray shippedSettings()
{
    return readAll(QStringLiteral(ZENTRAVO_SOURCE_DIR "/data/Data/Settings.txt"));
}

// A program folder: Data/Settings.txt (the shipped one unless given) and Logs/.
class TestHome {
public:
    explicit TestHome(const QByteArray& settings = shippedSettings())
    {
        QDir(dir_.path()).mkpath(QStringLiteral("Data"));
        QDir(dir_.path()).mkpath(QStringLiteral("Logs"));
        writeAll(settingsPath(), settings);
    }

    QString path() const { return dir_.path(); }
    QString settingsPath() const { return dir_.path() + QStringLiteral("/Data/Settings.txt"); }
    QString logsPath() const { return dir_.path() + QStringLiteral("/Logs"); }
    QByteArray settings() const { return readAll(settingsPath()); }
    void setSettings(const QByteArray& bytes) const { writeAll(settingsPath(), bytes); }
    // Replaces one line of the settings file (the first that starts with the key).
    void setLine(const QByteArray& key, const QByteArray& line) const
    {
        QList<QByteArray> lines = settings().split('\n');
        for (QByteArray& l : lines) {
            if (l.startsWith(key)) {
                l = line + '\r';
                break;
            }
        }
        setSettings(lines.join('\n'));
    }
    QByteArray serverLog() const { return readAll(logsPath() + QStringLiteral("/Server.txt")); }

private:
    QTemporaryDir dir_;
};

} // namespace zentravo::test

namespace zentravo::test {

// A byte-exact sample of what servers and log hosts send.
inline QByteArray sample(const char* name)
{
    return readAll(QStringLiteral(ZENTRAVO_SOURCE_DIR "/tests/gamesim/data/") + QLatin1String(name));
}

} // namespace zentravo::test
