// A settings file of any bytes, as an operator's editor may leave it: read,
// loaded in full (migrations and corrections included), then a value written
// back under one of its keys. The loader never fails on a file it just
// loaded or wrote itself, and a written value reads back as written.

#include "core/Config.h"
#include "core/Cp1252.h"
#include "core/SettingsFile.h"
#include "core/SettingsLoader.h"
#include "permissions/GroupTable.h"

#include "FuzzCheck.h"
#include "TestSupport.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QCoreApplication>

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

    // A key the file holds, written with a new value.
    QStringList keys;
    for (const QString& line : *file.readLines()) {
        if (line.contains(QLatin1StringView(SettingsFile::Separator)) && !SettingsFile::keyOf(line).isEmpty())
            keys << SettingsFile::keyOf(line);
    }
    if (keys.isEmpty())
        return 0;
    const QString key = keys[qsizetype(pick % size_t(keys.size()))];
    if (!file.saveValue(key, value))
        return 0;
    const auto written = file.readLines();
    check(written.has_value(), "a written file is read");
    bool found = false;
    for (const QString& line : *written) {
        if (line.contains(QLatin1StringView(SettingsFile::Separator))
            && SettingsFile::keyOf(line).compare(key, Qt::CaseInsensitive) == 0) {
            check(SettingsFile::valueOf(line) == SettingsFile::cleanValue(value), "a written value reads back",
                  key + QStringLiteral(" = ") + value);
            found = true;
        }
    }
    check(found, "the written key is still in the file", key);
    const LoadResult after = load(file);
    check(!after.error, "a file the program wrote loads", after.error.value_or(QString()));
    return 0;
}
