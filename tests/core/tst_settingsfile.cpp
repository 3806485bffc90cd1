/*
 * Exercises SettingsFile against a temporary home built by TestHome. It covers reading a value
 * from the first line that contains a name, rewriting matching lines in place, refusing keys the
 * file lacks, and replacing the file by rename. It also drives the configure path, where
 * parseConfigureArguments checks command-line options into a ServerBlockRequest and
 * writeServerBlock rewrites the seven server lines inside [Server Settings]. Failures are expected
 * to reach the reporter given to setErrorReporter, or the error string, and to leave the file's
 * bytes unchanged.
 */
#include "core/Installation.h"
#include "core/SettingsFile.h"

#include "TestSupport.h"

#include <QTest>

#include <sys/stat.h>

using namespace zentravo;
using namespace zentravo::test;

namespace {

// Returns the file's inode number, so a test can tell whether a save replaced the file rather than
// writing into it.
ino_t inodeOf(const QString& path)
{
    struct stat info = {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_ino;
}

} // namespace

class TestSettingsFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void valueStopsAtSecondSeparator()
    {
        // A value ends at the next " = ", so "WM = Hi = there" yields "Hi" and a bare "Lang List =
        // " yields an empty string; without any separator, keyOf returns the whole line.
        QCOMPARE(SettingsFile::valueOf(QStringLiteral("WM = Hi = there")), QStringLiteral("Hi"));
        QCOMPARE(SettingsFile::valueOf(QStringLiteral("Lang List = ")), QString());
        QCOMPARE(SettingsFile::keyOf(QStringLiteral("no separator")), QStringLiteral("no separator"));
    }

    void loadFindsFirstLineContainingName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("exact key") << "Queue Time" << "525";
        QTest::newRow("inside an earlier key") << "Time" << "60"; // "Time In" comes first
        // The name sits inside the Rules List value, so that line's whole value comes back: the
        // search looks at the full line, not only its key.
        QTest::newRow("inside a value") << "Rule 2" << "^1Rule 1: ^7No cheating or glitching%^1Rule 2: ^7No spawn killing%^1Rule 3: ^7Respect other players";
        QTest::newRow("absent") << "No Such Key" << "";
        // Loading compares case-sensitively, unlike saving below, so a lower-case name finds
        // nothing.
        QTest::newRow("case matters") << "queue time" << "";
    }
    void loadFindsFirstLineContainingName()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        TestHome home;
        QCOMPARE(SettingsFile(home.settingsPath()).loadValue(name), value);
    }

    void saveRewritesMatchingLines_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("expectedLine");
        // Saving matches the key regardless of case and writes the caller's spelling back, so the
        // "Queue Time" line becomes "queue time = 600".
        QTest::newRow("caller's spelling") << "queue time" << "600" << QByteArray("\r\nqueue time = 600\r\n");
        // CR and LF inside a value are dropped rather than splitting the line.
        QTest::newRow("line breaks removed") << "WM" << "a\r\nb\nc" << QByteArray("\r\nWM = abc\r\n");
        // The word Remote inside a value must not be taken as the Remote line that ends the file.
        QTest::newRow("word Remote in a value") << "Rules List" << "No Remote play" << QByteArray("\r\nRules List = No Remote play\r\n");
        // Text is written as Windows-1252: é becomes byte 0xE9 and the euro sign becomes 0x80.
        QTest::newRow("Windows-1252 text") << "WM" << QString::fromUtf8("Willkommen \u00e9\u20ac") << QByteArray("\r\nWM = Willkommen \xe9\x80\r\n");
    }
    void saveRewritesMatchingLines()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QByteArray, expectedLine);
        TestHome home;
        const QByteArray before = home.settings();
        SettingsFile file(home.settingsPath());
        QVERIFY(file.saveValue(name, value));
        QVERIFY(file.saveValue(name, value)); // a second write changes nothing more
        const QByteArray after = home.settings();
        QVERIFY2(after.contains(expectedLine), after.constData());
        // Only that one line changed: the file still ends after the Remote line.
        QVERIFY(after.endsWith("\r\nRemote = \r\n"));
        // The count of CR LF pairs is the same before and after, so no line was added or removed.
        QCOMPARE(after.count("\r\n"), before.count("\r\n"));
    }

    // A key the file does not hold is never added and never skipped quietly:
    // nothing of the save is written, and it is reported.
    void unknownKeyIsRefusedAndReported()
    {
        TestHome home;
        const QByteArray before = home.settings();
        SettingsFile file(home.settingsPath());
        QStringList reports;
        file.setErrorReporter([&](const QString& message) { reports << message; });
        // One unknown key fails the whole batch, so Queue Time keeps its old value too.
        QVERIFY(!file.saveValue({{QStringLiteral("Queue Time"), QStringLiteral("600")},
                                 {QStringLiteral("Ping Kicker Level"), QStringLiteral("3")}}));
        QCOMPARE(home.settings(), before);
        QCOMPARE(reports, (QStringList{"Error Saving Setting!", "The settings file has no line for Ping Kicker Level"}));
        // missingKeys finds Queue Time despite the lower-case spelling and lists only the absent
        // name.
        QCOMPARE(file.missingKeys({QStringLiteral("queue time"), QStringLiteral("Ping Kicker Level")}),
                 QStringList{"Ping Kicker Level"});
    }

    // A key whose only line lies past the Remote line would be dropped by the
    // write that claims to have saved it.
    void keyOnlyAfterRemoteLineIsRefused()
    {
        TestHome home;
        // The only Stray Key line follows the Remote line, which saving treats as the end of the
        // file.
        home.setSettings(home.settings() + "Stray Key = 1\r\n");
        const QByteArray before = home.settings();
        SettingsFile file(home.settingsPath());
        QStringList reports;
        file.setErrorReporter([&](const QString& message) { reports << message; });
        QVERIFY(!file.saveValue(QStringLiteral("Stray Key"), QStringLiteral("2")));
        QCOMPARE(home.settings(), before);
        QCOMPARE(reports, (QStringList{"Error Saving Setting!", "The settings file has no line for Stray Key"}));
    }

    void saveDropsAnythingAfterRemoteLine()
    {
        TestHome home;
        // Saving truncates the file after the Remote line, so these lines are expected to
        // disappear.
        home.setSettings(home.settings() + "garbage left by an editor\r\n\r\n\r\n");
        QVERIFY(SettingsFile(home.settingsPath()).saveValue(QStringLiteral("MaxPing"), QStringLiteral("250")));
        QVERIFY(home.settings().endsWith("\r\nRemote = \r\n"));
        QVERIFY(home.settings().contains("\r\nMaxPing = 250\r\n"));
    }

    void writesReplaceTheFileAtomically()
    {
        TestHome home;
        const ino_t before = inodeOf(home.settingsPath());
        QVERIFY(SettingsFile(home.settingsPath()).saveValue(QStringLiteral("MaxPing"), QStringLiteral("250")));
        // A new file renamed over the old one: a crash leaves one or the other, never half.
        QVERIFY(inodeOf(home.settingsPath()) != before);
        // No temporary or backup file may be left beside Settings.txt.
        QVERIFY(QDir(home.path() + QStringLiteral("/Data")).entryList(QDir::Files) == QStringList{QStringLiteral("Settings.txt")});
    }

    void unwritableFileIsReportedNotFatal()
    {
        TestHome home;
        // Reads fail as well, so loadValue yields an empty string and saveValue reports the
        // problem instead of aborting.
        SettingsFile file(home.path() + QStringLiteral("/Data")); // a folder, not a file
        QStringList reports;
        file.setErrorReporter([&](const QString& message) { reports.append(message); });
        QVERIFY(!file.saveValue(QStringLiteral("MaxPing"), QStringLiteral("1")));
        QCOMPARE(file.loadValue(QStringLiteral("MaxPing")), QString());
        QVERIFY(!reports.isEmpty());
    }

    void configureWritesServerBlockKeepingLinesEightAndNine()
    {
        TestHome home;
        // Default Maps gets a non-default value to show that the block write leaves it alone.
        home.setLine("Default Maps", "Default Maps = mp_nuked;mp_array");
        QString error;
        const ServerBlockRequest request = parseConfigureArguments(
            {QStringLiteral("--home"), home.path(), QStringLiteral("--server"), QStringLiteral("10.0.0.1:28960"),
             QStringLiteral("--password"), QStringLiteral("pw"), QStringLiteral("--log-url"), QStringLiteral("http://x/y"),
             QStringLiteral("--slots"), QStringLiteral("12"), QStringLiteral("--name"), QStringLiteral("My Server")},
            &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // --server is split at the colon into Server IP and Server Port, and --name fills both
        // Server Host Name and Server DName; the block's eighth and ninth lines, Default Maps and
        // Default GMT, must come through unchanged.
        QVERIFY(writeServerBlock(request, &error));
        const QByteArray bytes = home.settings();
        QVERIFY(bytes.contains("\r\nServer IP = 10.0.0.1\r\nServer Port = 28960\r\nRcon Password = pw\r\n"
                               "Server Host Name = My Server\r\nServer DName = My Server\r\nLog URL = http://x/y\r\n"
                               "Max Clients = 12\r\nDefault Maps = mp_nuked;mp_array\r\nDefault GMT = \r\n"));
    }

    // Only the key line inside [Server Settings] starts the block.
    void serverBlockIsFoundInsideItsSection_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("written");
        const QByteArray shipped = shippedSettings();
        auto with = [&](const QByteArray& from, const QByteArray& to) {
            QByteArray bytes = shipped;
            bytes.replace(from, to);
            return bytes;
        };
        QTest::newRow("Server IP in a timed message")
            << with("Time List = ^2Welcome", "Time List = ^2Server IP = 1.2.3.4%^2Welcome") << true;
        QTest::newRow("Server IP in a rule and a reason")
            << with("Rules List = ", "Rules List = No Server IP talk%").replace("Reasons List = ", "Reasons List = ip|Server IP%") << true;
        // A trailing blank after the section header still counts as the header.
        QTest::newRow("blank after the header") << with("[Server Settings]\r\n", "[Server Settings] \r\n") << true;
        QTest::newRow("no [Server Settings] section")
            << with("Time List = ^2Welcome", "Time List = Server IP%^2Welcome").replace("[Server Settings]", "[Server]") << false;
        QTest::newRow("block cut short")
            << with("Log URL = \r\nMax Clients = 18\r\nDefault Maps = \r\nDefault GMT = \r\n", "") << false;
    }
    void serverBlockIsFoundInsideItsSection()
    {
        QFETCH(QByteArray, settings);
        QFETCH(bool, written);
        TestHome home(settings);
        QString error;
        const ServerBlockRequest request = parseConfigureArguments(
            {QStringLiteral("--home"), home.path(), QStringLiteral("--server"), QStringLiteral("10.0.0.1:28960"),
             QStringLiteral("--password"), QStringLiteral("pw"), QStringLiteral("--log-url"), QStringLiteral("http://x/y"),
             QStringLiteral("--slots"), QStringLiteral("12"), QStringLiteral("--name"), QString::fromUtf8("Caf\u00e9")},
            &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(writeServerBlock(request, &error), written);
        // An error message is set exactly when the write is refused.
        QCOMPARE(error.isEmpty(), written);
        QByteArray expected = settings;
        // When the block is written, only its seven server lines differ from the input; when
        // refused, the file must match byte for byte.
        if (written)
            expected.replace("Server IP = 127.0.0.1\r\nServer Port = 3074\r\nRcon Password = \r\nServer Host Name = \r\n"
                             "Server DName = FIRST\r\nLog URL = \r\nMax Clients = 18\r\n",
                             "Server IP = 10.0.0.1\r\nServer Port = 28960\r\nRcon Password = pw\r\nServer Host Name = Caf\xe9\r\n"
                             "Server DName = Caf\xe9\r\nLog URL = http://x/y\r\nMax Clients = 12\r\n");
        QCOMPARE(home.settings(), expected);
    }

    void configureRejectsBadArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        const QStringList good{"--server", "1.2.3.4:3074", "--password", "pw", "--log-url", "http://h/p", "--slots", "18", "--name", "N"};
        auto with = [&](const QString& option, const QString& value) {
            QStringList args = good;
            // Replaces the value that follows the option and keeps the rest of the good arguments.
            args[args.indexOf(option) + 1] = value;
            return args;
        };
        QTest::newRow("no port") << with("--server", "1.2.3.4");
        // 70000 lies above 65535, the largest port number.
        QTest::newRow("port out of range") << with("--server", "1.2.3.4:70000");
        QTest::newRow("slots beyond 50") << with("--slots", "51");
        QTest::newRow("slots not a number") << with("--slots", "x");
        QTest::newRow("url not http") << with("--log-url", "ftp://h/p");
        // FIRST, the shipped Server DName value, is refused as a name.
        QTest::newRow("name FIRST") << with("--name", "FIRST");
        QTest::newRow("name with separator") << with("--name", "a = b");
        QTest::newRow("password with line break") << with("--password", "a\nb");
        // The check mark has no Windows-1252 byte, so the name cannot be written.
        QTest::newRow("name outside Windows-1252") << with("--name", QString::fromUtf8("Serveur \u2713"));
        QTest::newRow("password outside Windows-1252") << with("--password", QString::fromUtf8("\u043f\u0430\u0440\u043e\u043b\u044c"));
        // --name is appended last with no value after it.
        QTest::newRow("missing value") << (QStringList(good) << "--name");
        // mid(2) drops --server and its address, so a required option is absent.
        QTest::newRow("missing option") << good.mid(2);
        QTest::newRow("unknown option") << (QStringList(good) << "--colour" << "red");
    }
    void configureRejectsBadArguments()
    {
        QFETCH(QStringList, args);
        TestHome home;
        const QByteArray before = home.settings();
        QString error;
        // Only parsing runs here; it must set an error and leave the settings file unchanged.
        const ServerBlockRequest request = parseConfigureArguments(QStringList{"--home", home.path()} + args, &error);
        QVERIFY(!error.isEmpty());
        QCOMPARE(home.settings(), before);
    }
};

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
