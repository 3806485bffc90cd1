// A settings file of any bytes, as an operator's editor may leave it: read,
// loaded in full (migrations and corrections included), then values written
// under one of its keys. A file that loaded loads again, and again the same
// once a value is written back unchanged; a written value reads back unless
// the format cannot hold it (" = " inside it, or a character outside
// Windows-1252; the editors warn about those).

#include "core/Config.h"
#include "core/Cp1252.h"
#include "core/SettingsFile.h"
#include "core/SettingsLoader.h"
#include "permissions/GroupTable.h"

#include "FuzzCheck.h"
#include "TestSupport.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QCoreApplication>

#include <algorithm>

using namespace zentravo;
using zentravo::fuzz::check;

namespace {

LoadResult load(SettingsFile& file)
{
    Config config;
    GroupTable groups;
    test::ScriptedPrompts prompts;
    return SettingsLoader(file, config, groups, prompts).loadSettings();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const std::string typed = in.ConsumeRandomLengthString(300);
    const QString value = cp1252::decode(QByteArrayView(typed.data(), qsizetype(typed.size())));
    const size_t pick = in.ConsumeIntegral<uint16_t>();
    const std::string bytes = in.ConsumeRemainingBytesAsString();

    test::TestHome home(QByteArray(bytes.data(), qsizetype(bytes.size())));
    SettingsFile file(home.settingsPath());
    const auto lines = file.readLines();
    check(lines.has_value(), "a file that exists is read");
    const LoadResult first = load(file);
    if (first.error)
        return 0;
    const LoadResult again = load(file);
    check(!again.error, "a file just loaded loads again", again.error.value_or(QString()));

    // A key the file holds: its own value written back changes nothing the
    // loader reads; a new value reads back as written.
    QStringList keys;
    QStringList values;
    const auto loaded = file.readLines();
    for (const QString& line : loaded.value_or(QStringList())) {
        if (line.contains(QLatin1StringView(SettingsFile::Separator)) && !SettingsFile::keyOf(line).isEmpty()) {
            keys << SettingsFile::keyOf(line);
            values << SettingsFile::valueOf(line);
        }
    }
    if (keys.isEmpty())
        return 0;
    const qsizetype index = qsizetype(pick % size_t(keys.size()));
    const QString& key = keys[index];
    // (Every line of the key takes the value, so only a key held once; and
    // only a key without stray CRs, since writing drops them and so renames
    // the line, which may then be read differently.)
    const auto sameKey = [&key](const QString& k) { return k.compare(key, Qt::CaseInsensitive) == 0; };
    const bool cleanKey = key == SettingsFile::cleanValue(key);
    if (cleanKey && std::count_if(keys.begin(), keys.end(), sameKey) == 1 && file.saveValue(key, values[index])) {
        const LoadResult same = load(file);
        check(!same.error, "its own value written back loads", same.error.value_or(QString()));
        check(same.notes == again.notes && same.sectionsRead == again.sectionsRead,
              "its own value written back loads the same", key);
    }
    const QString writtenKey = SettingsFile::cleanValue(key); // a stray CR inside a key is not written back
    // A key with stray CRs names only its own lines: a line that spells the
    // key without them keeps its value, so the file holds both afterwards.
    const auto sameWrittenKey = [&writtenKey](const QString& k) {
        return SettingsFile::cleanValue(k).compare(writtenKey, Qt::CaseInsensitive) == 0;
    };
    const bool spelledOtherwise = std::count_if(keys.begin(), keys.end(), sameWrittenKey) !=
                                  std::count_if(keys.begin(), keys.end(), sameKey);
    if (!file.saveValue(key, value))
        return 0;
    const auto written = file.readLines();
    check(written.has_value(), "a written file is read");
    bool found = false;
    for (const QString& line : *written) {
        if (line.contains(QLatin1StringView(SettingsFile::Separator))
            && SettingsFile::keyOf(line).compare(writtenKey, Qt::CaseInsensitive) == 0) {
            const QString stored = SettingsFile::cleanValue(value);
            const bool holdable = !stored.contains(QLatin1StringView(SettingsFile::Separator))
                && SettingsFile::representable(stored);
            check(!holdable || spelledOtherwise || SettingsFile::valueOf(line) == stored, "a written value reads back",
                  key + QStringLiteral(" = ") + value);
            found = true;
        }
    }
    check(found, "the written key is still in the file", key);
    return 0;
}
