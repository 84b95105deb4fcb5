// Cutting a line of pixels (or of pixel pairs) into the packets of the run-length and delta
// chunks: literal runs, repeated runs, and the skips between changed spans.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace flicgen {

struct Run {
    std::size_t start;
    std::size_t length;
    bool repeat;  // one item written length times; else length items copied
};

struct RunLimits {
    std::size_t maxLiteral;
    std::size_t maxRepeat;
    // Shortest run worth a repeat packet: alone, and when it would break a pending literal.
    std::size_t minRepeatAlone;
    std::size_t minRepeatInLiteral;
    bool repeats = true;
};

template <class T>
std::size_t SameRunLength(std::span<const T> items, std::size_t at, std::size_t cap) {
    std::size_t same = 1;
    while (at + same < items.size() && same < cap && items[at + same] == items[at]) ++same;
    return same;
}

template <class T>
std::vector<Run> SplitRuns(std::span<const T> items, const RunLimits& limits) {
    std::vector<Run> runs;
    Run literal{0, 0, false};
    auto flushLiteral = [&] {
        if (literal.length > 0) runs.push_back(literal);
        literal.length = 0;
    };
    std::size_t at = 0;
    while (at < items.size()) {
        if (limits.repeats) {
            std::size_t same = SameRunLength(items, at, limits.maxRepeat);
            std::size_t worth = literal.length > 0 ? limits.minRepeatInLiteral : limits.minRepeatAlone;
            if (same >= worth) {
                flushLiteral();
                runs.push_back({at, same, true});
                at += same;
                continue;
            }
        }
        if (literal.length == 0) literal.start = at;
        ++literal.length;
        ++at;
        if (literal.length == limits.maxLiteral) flushLiteral();
    }
    flushLiteral();
    return runs;
}

struct Span {
    std::size_t start;
    std::size_t end;  // exclusive
};

// Spans of items that differ; unchanged gaps of at most mergeGap items are taken into a span,
// since rewriting them costs less than starting a new packet.
template <class T>
std::vector<Span> ChangedSpans(std::span<const T> before, std::span<const T> after, std::size_t mergeGap) {
    std::vector<Span> spans;
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (before[i] == after[i]) continue;
        if (!spans.empty() && i - spans.back().end <= mergeGap)
            spans.back().end = i + 1;
        else
            spans.push_back({i, i + 1});
    }
    return spans;
}

struct DeltaPacket {
    std::size_t skip;  // items to move right before this packet, at most the packet limit
    Run run;           // a run of length 0 only moves the position
};

template <class T>
std::vector<DeltaPacket> PacketsForSpans(std::span<const T> after, const std::vector<Span>& spans,
                                         const RunLimits& limits, std::size_t maxSkip) {
    std::vector<DeltaPacket> packets;
    std::size_t position = 0;
    for (const Span& span : spans) {
        std::size_t skip = span.start - position;
        for (; skip > maxSkip; skip -= maxSkip) packets.push_back({maxSkip, {0, 0, false}});
        for (const Run& run : SplitRuns(after.subspan(span.start, span.end - span.start), limits)) {
            packets.push_back({skip, {span.start + run.start, run.length, run.repeat}});
            skip = 0;
        }
        position = span.end;
    }
    return packets;
}

// The packets that turn before into after, within maxPackets: first the cheapest cut; when
// that has too many packets, one span from the first change to the last, and at last that span
// in literal runs only. Empty when even that does not fit.
template <class T>
std::optional<std::vector<DeltaPacket>> PlanDeltaLine(std::span<const T> before, std::span<const T> after,
                                                      RunLimits limits, std::size_t mergeGap,
                                                      std::size_t maxSkip, std::size_t maxPackets) {
    std::vector<Span> spans = ChangedSpans(before, after, mergeGap);
    if (spans.empty()) return std::vector<DeltaPacket>{};
    std::vector<DeltaPacket> packets = PacketsForSpans(after, spans, limits, maxSkip);
    if (packets.size() <= maxPackets) return packets;
    const std::vector<Span> whole{{spans.front().start, spans.back().end}};
    packets = PacketsForSpans(after, whole, limits, maxSkip);
    if (packets.size() <= maxPackets) return packets;
    limits.repeats = false;
    packets = PacketsForSpans(after, whole, limits, maxSkip);
    if (packets.size() <= maxPackets) return packets;
    return std::nullopt;
}

}  // namespace flicgen
