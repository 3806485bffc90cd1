// New lines over successive download windows of a growing game log. The
// fuzzer writes the log and chooses where each window begins and ends. While
// the host says where its windows lie and every window reaches back to the
// last line already read, the lines handed on must be the log's lines, each
// exactly once and in order.

#include "logfeed/HttpAnswer.h"
#include "logfeed/LogTail.h"

#include "FuzzCheck.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace zentravo;
using zentravo::fuzz::check;

namespace {

HttpAnswer window(const QByteArray& log, qsizetype start, qsizetype end, bool ranged)
{
    const QByteArray body = log.mid(start, end - start);
    QByteArray bytes = ranged ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
    if (ranged)
        bytes += "Content-Range: bytes " + QByteArray::number(start) + '-' + QByteArray::number(end - 1) + '/'
                 + QByteArray::number(end) + "\r\n";
    bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    return HttpAnswer::parse(bytes, true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const bool ranged = in.ConsumeBool();
    const int windows = in.ConsumeIntegralInRange(1, 12);
    std::vector<std::pair<uint16_t, uint16_t>> cuts; // growth, reach back
    for (int i = 0; i < windows; ++i)
        cuts.emplace_back(in.ConsumeIntegral<uint16_t>(), in.ConsumeIntegral<uint16_t>());
    const std::string text = in.ConsumeRemainingBytesAsString();
    const QByteArray log(text.data(), qsizetype(text.size()));

    LogTail tail;
    QStringList handedOn;
    qsizetype end = 0;
    qsizetype read = 0; // just past the last line read so far (empty lines are not read)
    for (const auto& [growth, reachBack] : cuts) {
        const qsizetype newEnd = std::min<qsizetype>(log.size(), end + growth);
        const qsizetype start = end == 0 ? 0 : read - std::min<qsizetype>(read, reachBack);
        if (newEnd <= start)
            continue;
        end = newEnd;
        const LogWindow lines = logWindow(window(log, start, end, true), LogTail::MaxTailBytes);
        const LogTail::Step step = tail.take(ranged ? lines : logWindow(window(log, start, end, false), LogTail::MaxTailBytes));
        if (ranged) {
            check(step.handOn, "a window that holds the mark is handed on");
            check(step.report.isEmpty(), "nothing missed", step.report);
        }
        if (step.handOn)
            handedOn += step.lines;
        for (const QString& line : step.lines)
            check(!line.isEmpty(), "no empty line handed on");
        for (qsizetype i = lines.lines.size() - 1; i >= 0; --i) {
            if (!lines.lines[i].isEmpty() && (i > 0 || start == 0 || start == read)) {
                read = lines.ends[i];
                break;
            }
        }
    }
    if (!ranged || end == 0)
        return 0;
    // The whole log read at once, in one window from its beginning.
    QStringList expected = logWindow(window(log, 0, end, true), LogTail::MaxTailBytes).lines;
    expected.removeAll(QString());
    check(handedOn == expected, "every line handed on once, in order",
          QStringLiteral("%1 lines, expected %2").arg(handedOn.size()).arg(expected.size()));
    return 0;
}
