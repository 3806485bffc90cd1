#include "core/Config.h"
#include "core/SettingsFile.h"
#include "core/SettingsLoader.h"
#include "permissions/GroupTable.h"

#include "TestSupport.h"

#include <QTest>

using namespace zentravo;
using namespace zentravo::test;

namespace {

struct Loaded {
    Config config;
    GroupTable groups;
    ScriptedPrompts prompts;
    LoadResult result;
};

QByteArray withLine(QByteArray bytes, const QByteArray& from, const QByteArray& to)
{
    bytes.replace(from, to);
    return bytes;
}

std::unique_ptr<Loaded> load(const TestHome& home)
{
    auto loaded = std::make_unique<Loaded>();
    SettingsFile file(home.settingsPath());
    loaded->result = SettingsLoader(file, loaded->config, loaded->groups, loaded->prompts).loadSettings();
    return loaded;
}

QStringList describe(const GroupTable& groups)
{
    QStringList all{QString::number(groups.DefaultGroup()), groups.MasterCommands().join(u';')};
    for (int i = 0; i <= GroupTable::BannedGroup; ++i)
        all << groups.entry(i).Name + u'|' + groups.entry(i).Commands;
    return all;
}

QByteArray withHeaderBlanks(QByteArray bytes, const QByteArray& blanks)
{
    for (const SectionInfo& info : settingsSections()) {
        const QByteArray header(info.header);
        bytes.replace("\r\n" + header + "\r\n", "\r\n" + header + blanks + "\r\n");
        if (bytes.startsWith(header + "\r\n"))
            bytes.replace(0, header.size(), header + blanks);
    }
    return bytes;
}

// A file as an older release left it: no [Ping Kicker], [Fun Commands], [Server Mode].
QByteArray olderFile(const QByteArray& version)
{
    QByteArray bytes = shippedSettings();
    bytes.truncate(bytes.indexOf("[Ping Kicker]"));
    bytes.replace("Version = 0.5.1", "Version = " + version);
    return bytes;
}

} // namespace

class TestSettingsLoader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shippedDefaultsLoadCleanly()
    {
        TestHome home;
        const auto loaded = load(home);
        QVERIFY2(!loaded->result.error, qPrintable(loaded->result.error.value_or(QString())));
        QCOMPARE(loaded->result.notes, QStringList());
        QVERIFY(loaded->prompts.asked.isEmpty());
        const Config& c = loaded->config;
        QCOMPARE(c.SettingsVersion, QStringLiteral("0.5.1"));
        QCOMPARE(c.DisplayName, QStringLiteral("FIRST"));
        QCOMPARE(c.QueueTime, 525);
        QCOMPARE(c.LogTimeout, 10);
        QCOMPARE(c.StatusTime, 5);
        QCOMPARE(c.MaxClients, 18);
        QCOMPARE(c.CommandWords.size(), 25);
        QCOMPARE(c.CommandWords.value(3), QStringLiteral("ADMINCHECK"));
        QCOMPARE(c.CommandWords.value(15), QStringLiteral("CMD"));
        QVERIFY(loaded->groups.MasterCommands().contains(QStringLiteral("VERSION")));
        QCOMPARE(loaded->groups.entry(1).Name, QStringLiteral("Admin"));
        QCOMPARE(loaded->groups.DefaultGroup(), 3);
        QVERIFY(loaded->groups.mayRun(QStringLiteral("Member"), QStringLiteral("RULES")));
        QVERIFY(!loaded->groups.mayRun(QStringLiteral("Member"), QStringLiteral("BAN")));
        QVERIFY(!c.ServerMode);
    }

    void groupsSurviveSaveRoundTrip()
    {
        TestHome home;
        const QByteArray before = home.settings();
        const auto loaded = load(home);
        SettingsFile file(home.settingsPath());
        QVERIFY(loaded->groups.SaveSettings(file));
        QCOMPARE(home.settings(), before);
    }

    void olderVersionsMigrateOnce_data()
    {
        QTest::addColumn<QByteArray>("version");
        QTest::newRow("0.3") << QByteArray("0.3");
        QTest::newRow("0.4.2") << QByteArray("0.4.2");
    }
    void olderVersionsMigrateOnce()
    {
        QFETCH(QByteArray, version);
        TestHome home(olderFile(version));
        const auto first = load(home);
        QVERIFY(!first->result.error);
        QCOMPARE(first->prompts.titles(), QStringList{QStringLiteral("Zentravo")});
        QVERIFY(first->prompts.asked.first().text.startsWith(u"Zentravo updated to 0.5.1!"));
        QCOMPARE(first->config.SettingsVersion, QStringLiteral("0.5.1"));
        QCOMPARE(first->config.LogTimeout, 2);
        const QByteArray bytes = home.settings();
        QCOMPARE(bytes.count("[Ping Kicker]"), 1);
        QVERIFY(bytes.contains("\r\n[Server Mode]\r\nServerMode = FALSE\r\n"));
        QVERIFY(bytes.endsWith("\r\nRemote = \r\n"));

        const auto second = load(home);
        QVERIFY(second->prompts.asked.isEmpty());
        QCOMPARE(home.settings(), bytes);
    }

    void version050OnlyRewritesVersion()
    {
        TestHome home;
        home.setLine("Version", "Version = 0.5.0");
        const auto loaded = load(home);
        QCOMPARE(loaded->prompts.asked.size(), 1);
        QCOMPARE(SettingsFile(home.settingsPath()).loadValue(QStringLiteral("Version")), QStringLiteral("0.5.1"));
        QCOMPARE(loaded->config.LogTimeout, 10);
    }

    void unknownVersionWarnsAndLoads()
    {
        TestHome home;
        home.setLine("Version", "Version = 9.9");
        const auto loaded = load(home);
        QVERIFY(!loaded->result.error);
        QCOMPARE(loaded->prompts.titles(), QStringList{QStringLiteral("Error!")});
        QCOMPARE(loaded->config.QueueTime, 525);
    }

    void migrationThatCannotWriteDoesNotLoop()
    {
        TestHome home(olderFile("0.4.2"));
        QFile::setPermissions(home.settingsPath(), QFileDevice::ReadOwner);
        QDir data(home.path() + QStringLiteral("/Data"));
        QFile::setPermissions(data.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        if (QFileInfo(data.path()).isWritable())
            QSKIP("running with permissions that ignore read-only folders");
        const auto loaded = load(home);
        QFile::setPermissions(data.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(!loaded->result.error);
        QVERIFY(loaded->prompts.asked.isEmpty()); // no "updated" box for an update that did not happen
        QVERIFY(!loaded->result.notes.isEmpty());
    }

    void brokenSectionIsCriticalError_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        // The later values shift up and the blank line after the section becomes the eighth value.
        QTest::newRow("Console Time line removed") << QByteArray("Console Time = 100\r\n") << QByteArray();
        QTest::newRow("value line without separator") << QByteArray("Max Clients = 18") << QByteArray("Max Clients");
        QTest::newRow("file cut inside a section") << QByteArray("Timeout = 10") << QByteArray("Timeout = 10\r\n[END]");
    }
    void brokenSectionIsCriticalError()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QByteArray bytes = shippedSettings();
        if (QByteArray(QTest::currentDataTag()).startsWith("file cut"))
            bytes.truncate(bytes.indexOf("Timeout = 10"));
        else
            bytes.replace(from, to);
        TestHome home(bytes);
        QVERIFY(load(home)->result.error.has_value());
    }

    void unusableNumbersFallBack_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("timeout");
        QTest::addColumn<int>("queueTime");
        QTest::addColumn<int>("maxClients");
        QTest::newRow("timeout zero") << QByteArray("Timeout = 0") << 10 << 525 << 18;
        QTest::newRow("timeout a word") << QByteArray("Timeout = soon") << 10 << 525 << 18;
        QTest::newRow("timeout negative") << QByteArray("Timeout = -3") << 10 << 525 << 18;
        QTest::newRow("queue time zero") << QByteArray("Queue Time = 0") << 10 << 525 << 18;
        QTest::newRow("slots beyond 50") << QByteArray("Max Clients = 80") << 10 << 525 << 50;
        QTest::newRow("slots zero") << QByteArray("Max Clients = 0") << 10 << 525 << 1;
    }
    void unusableNumbersFallBack()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, timeout);
        QFETCH(int, queueTime);
        QFETCH(int, maxClients);
        TestHome home;
        home.setLine(line.left(line.indexOf(" = ")), line);
        const auto loaded = load(home);
        QVERIFY(!loaded->result.error);
        QCOMPARE(loaded->config.LogTimeout, timeout);
        QCOMPARE(loaded->config.QueueTime, queueTime);
        QCOMPARE(loaded->config.MaxClients, maxClients);
        QCOMPARE(loaded->result.notes.size(), 1);
    }

    void wordWhereNumberBelongsIsAnError()
    {
        TestHome home;
        home.setLine("Chat Time", "Chat Time = many");
        const auto loaded = load(home);
        QVERIFY(loaded->result.error.has_value());
        QVERIFY(loaded->result.error->contains(u"Chat Time"));
    }

    void defaultGroupOutsideGroupsFallsBack_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("beyond the groups") << QByteArray("7") << 3;
        QTest::newRow("the owner") << QByteArray("0") << 3;
        QTest::newRow("defined group") << QByteArray("2") << 2;
    }
    void defaultGroupOutsideGroupsFallsBack()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, expected);
        TestHome home;
        home.setLine("Default Group", "Default Group = " + value);
        const auto loaded = load(home);
        QVERIFY(!loaded->result.error);
        QCOMPARE(loaded->groups.DefaultGroup(), expected);
        QCOMPARE(loaded->result.notes.isEmpty(), expected == value.toInt());
    }

    // Files edited or copied elsewhere: other line ends, blanks after headers.
    void foreignLineEndsReadTheSame_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("rewritten"); // the file after one value is written back
        const QByteArray shipped = shippedSettings();
        QByteArray lf = shipped;
        lf.replace("\r\n", "\n");
        QByteArray crcrlf = shipped;
        crcrlf.replace("\r\n", "\r\r\n");
        const QByteArray blanks = withHeaderBlanks(shipped, " \t ");
        QTest::newRow("LF only") << lf << shipped;
        QTest::newRow("CR CR LF") << crcrlf << shipped;
        QTest::newRow("blanks after every header") << blanks << blanks;
        QTest::newRow("UTF-8 byte-order mark") << "\xEF\xBB\xBF" + shipped << shipped;
    }
    void foreignLineEndsReadTheSame()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, rewritten);
        TestHome reference;
        const auto expected = load(reference);
        TestHome home(bytes);
        const auto loaded = load(home);
        QVERIFY2(!loaded->result.error, qPrintable(loaded->result.error.value_or(QString())));
        QCOMPARE(loaded->result.notes, QStringList());
        QCOMPARE(loaded->result.sectionsRead.size(), 14);
        QVERIFY(loaded->config == expected->config);
        QCOMPARE(describe(loaded->groups), describe(expected->groups));
        // Written back with CR LF, as always.
        QVERIFY(SettingsFile(home.settingsPath()).saveValue(QStringLiteral("MaxPing"), QStringLiteral("0")));
        QCOMPARE(home.settings(), rewritten);
    }

    void unreadableFileIsCriticalError_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray cr = shippedSettings();
        cr.replace("\r\n", "\r");
        QTest::newRow("CR only") << cr;
        QTest::newRow("UTF-16") << QByteArray("\xFF\xFE")
                                       + QByteArray(reinterpret_cast<const char*>(QString::fromLatin1(shippedSettings()).utf16()),
                                                    shippedSettings().size() * 2);
        QTest::newRow("not a settings file") << QByteArray("Server IP = 10.0.0.1\r\nServer Port = 3074\r\n");
    }
    void unreadableFileIsCriticalError()
    {
        QFETCH(QByteArray, bytes);
        TestHome home(bytes);
        const auto loaded = load(home);
        QCOMPARE(loaded->result.error.value_or(QString()),
                 QStringLiteral("The settings file %1 does not begin with the line "
                                "[Mod Settings - Do Not edit this file directly!]")
                     .arg(home.settingsPath()));
        QCOMPARE(home.settings(), bytes);
    }

    void misspeltSectionIsReported()
    {
        TestHome home(withLine(shippedSettings(), "[Permissions]", "[Permission]"));
        const auto loaded = load(home);
        QVERIFY(!loaded->result.error);
        QCOMPARE(loaded->result.notes,
                 QStringList{QStringLiteral("The settings file has no [Permissions] section; its values were not read")});
        QVERIFY(!loaded->result.sectionsRead.contains(Section::Permissions));
    }

    void missingFileLoadsDefaults()
    {
        TestHome home;
        QFile::remove(home.settingsPath());
        const auto loaded = load(home);
        QVERIFY(!loaded->result.error);
        QVERIFY(QFile::exists(home.settingsPath()));
        QCOMPARE(loaded->config.LogTimeout, 10); // corrected, with a note
        QCOMPARE(loaded->result.notes.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSettingsLoader)
#include "tst_settingsloader.moc"
