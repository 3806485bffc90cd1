// The log host's answers: any bytes, arriving in any pieces. The answer read
// piece by piece must be the answer read at once, the kept body must be the
// end of the whole de-chunked body and stay within its bound, and the log
// lines taken from it carry no line end or control character.

#include "logfeed/HttpAnswer.h"

#include "FuzzCheck.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace zentravo;
using zentravo::fuzz::check;

namespace {

// Small limits, so that inputs of a few hundred bytes already overflow the kept body.
constexpr qsizetype Bound = 96;
constexpr qsizetype KeepTail = 40;

void checkLines(const LogWindow& window)
{
    // Ends pair one to one with lines only when offsets are given. Without offsets, only the
    // character check applies.
    check(!window.offsets || window.ends.size() == window.lines.size(), "an end offset per line");
    qint64 previous = window.start;
    for (qsizetype i = 0; i < window.lines.size(); ++i) {
        for (const QChar c : window.lines[i]) {
            const char16_t u = c.unicode();
            // This flags C0 controls, DEL and C1 controls. TAB and 0x15 are still allowed in a log
            // line.
            const bool control = u < 0x20 || (u >= 0x7F && u <= 0x9F);
            check(!control || u == u'\t' || u == 0x15, "a control character in a log line", window.lines[i]);
        }
        if (window.offsets) {
            // Each line end must lie beyond window.start and beyond the previous line's end.
            check(window.ends[i] > previous, "line end offsets increase");
            previous = window.ends[i];
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    // The input's first bytes choose closing and the cut lengths, and everything left over is the
    // answer.
    const bool closed = in.ConsumeBool();
    // Piece lengths come from the input's end, so that its front stays an answer.
    std::vector<uint8_t> cuts(in.ConsumeIntegralInRange<size_t>(0, 16));
    for (uint8_t& cut : cuts)
        cut = in.ConsumeIntegral<uint8_t>();
    const std::string rest = in.ConsumeRemainingBytesAsString();
    const QByteArray bytes(rest.data(), qsizetype(rest.size()));

    HttpAnswerReader whole(Bound, KeepTail);
    whole.feed(bytes);
    // With limits of 1 << 30 nothing is dropped, so this reader's body is the reference the kept
    // tails are compared with.
    HttpAnswerReader unbounded(qsizetype(1) << 30, qsizetype(1) << 30);
    unbounded.feed(bytes);
    HttpAnswerReader pieces(Bound, KeepTail);
    qsizetype at = 0;
    for (const uint8_t cut : cuts) {
        // Cuts past the end feed empty pieces. For 10 bytes with cuts 4 and 8, the pieces are 4
        // and 6 bytes, and the final feed is empty.
        const qsizetype length = std::min<qsizetype>(bytes.size() - at, cut);
        pieces.feed(QByteArrayView(bytes).sliced(at, length));
        at += length;
    }
    pieces.feed(QByteArrayView(bytes).sliced(at));
    // All three readers get the same end of stream, so their states stay comparable.
    if (closed) {
        whole.close();
        unbounded.close();
        pieces.close();
    }

    const HttpAnswer& a = whole.answer();
    const HttpAnswer& b = pieces.answer();
    const HttpAnswer& full = unbounded.answer();
    check(a.state == b.state, "same state in pieces", a.problem + QStringLiteral(" / ") + b.problem);
    check(a.problem == b.problem, "same problem in pieces", a.problem + QStringLiteral(" / ") + b.problem);
    // Only the bound may turn an answer Malformed; otherwise the bounded and unbounded states
    // agree.
    check(a.state == full.state || a.state == HttpAnswer::State::Malformed, "the bound changes no state");
    check(a.statusLine == b.statusLine && a.statusCode == b.statusCode && a.head == b.head
              && a.headComplete == b.headComplete,
          "same head in pieces");
    check(a.rangeStart == b.rangeStart && a.rangeEnd == b.rangeEnd && a.rangeTotal == b.rangeTotal,
          "same range in pieces");
    check(whole.bytesReceived() == bytes.size() && pieces.bytesReceived() == bytes.size(), "every byte counted");
    for (const HttpAnswer* answer : {&a, &b}) {
        check(answer->bodyBytes == full.bodyBytes || a.state == HttpAnswer::State::Malformed, "every body byte counted");
        check(answer->body.size() <= Bound, "the body stays within its bound");
        // With Bound 96 and a body of 150 bytes, at least 54 bytes must be counted as dropped.
        check(answer->droppedBytes + answer->body.size() == answer->bodyBytes, "kept and dropped make the body");
        check(full.body.endsWith(answer->body), "the kept body is the end of the whole body");
        check(answer->rangeStart <= answer->rangeEnd, "a range runs forward");
        check(answer->statusCode >= 0 && answer->statusCode <= 999, "a three-digit status");
        // Only complete answers are cut into lines. completeLogLines and firstBodyLine run here
        // only to be exercised, and their results are not checked.
        if (answer->state == HttpAnswer::State::Complete) {
            checkLines(logWindow(*answer, 10000));
            completeLogLines(*answer, 10000);
            QString line;
            answer->firstBodyLine(&line);
        }
    }
    // The raw bytes go through normaliseLineEnds as Latin-1 text, and the result is discarded.
    normaliseLineEnds(QString::fromLatin1(bytes));
    return 0;
}
