/*
 * Turns the player's current picture into byte indices and a 256-entry RGB table. TakePicture
 * sizes the output first, because the helpers write straight into its pixels. An 8-bit picture is
 * copied with the colours in effect; a hi-colour one goes to ExactColours, and when that gives up
 * at the 257th colour, ReducedColours reads the picture twice more, once to count colours and once
 * to map pixels.
 */
#include "gif/indexed_picture.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

namespace {

// PixelAt fills only the low 24 bits, so this matches no pixel and the first one is sure to reach
// the map.
constexpr std::uint32_t kNone = 0xFFFFFFFF;

// The fourth byte is left out, so it cannot make two equal colours differ.
std::uint32_t PixelAt(const BYTE* row, int x) {
    return std::uint32_t{row[4 * x + 2]} << 16 | std::uint32_t{row[4 * x + 1]} << 8 | row[4 * x];
}

void SetColour(Colours& colours, int i, std::uint32_t rgb) {
    colours[3 * i] = static_cast<BYTE>(rgb >> 16);
    colours[3 * i + 1] = static_cast<BYTE>(rgb >> 8);
    colours[3 * i + 2] = static_cast<BYTE>(rgb);
}

// Every pixel's own colour, when there are 256 or fewer; false otherwise.
bool ExactColours(const FlicPlayer& player, IndexedPicture& out) {
    std::unordered_map<std::uint32_t, BYTE> slots;
    std::uint32_t last = kNone;
    BYTE lastSlot = 0;
    for (int y = 0; y < out.height; ++y) {
        const BYTE* row = DisplayRow(player, y);
        BYTE* dst = out.pixels.data() + static_cast<std::size_t>(y) * out.width;
        for (int x = 0; x < out.width; ++x) {
            std::uint32_t rgb = PixelAt(row, x);
            // A run of one colour reuses the last slot without a map lookup.
            if (rgb != last) {
                // The slot is the map's size before the insertion: 0 for the first colour, 255 for
                // the 256th. A 257th would wrap to 0, but the size test returns before that slot
                // is used.
                auto [at, added] = slots.try_emplace(rgb, static_cast<BYTE>(slots.size()));
                if (added && slots.size() > 256) return false;
                if (added) SetColour(out.colours, at->second, rgb);
                last = rgb;
                lastSlot = at->second;
            }
            dst[x] = lastSlot;
        }
    }
    return true;
}

// Keeps the top five bits of each channel: 0xFF8040 gives 31, 16 and 8, packed as 0x7E08.
std::uint32_t Key15(std::uint32_t rgb) { return (rgb >> 9 & 0x7C00) | (rgb >> 6 & 0x3E0) | (rgb >> 3 & 0x1F); }

// The 256 most used 15-bit colours, each as the mean of its pixels; every pixel the nearest.
void ReducedColours(const FlicPlayer& player, IndexedPicture& out) {
    struct Bucket {
        std::uint64_t r = 0, g = 0, b = 0, count = 0;
    };
    std::vector<Bucket> buckets(32768);
    for (int y = 0; y < out.height; ++y) {
        const BYTE* row = DisplayRow(player, y);
        for (int x = 0; x < out.width; ++x) {
            std::uint32_t rgb = PixelAt(row, x);
            Bucket& b = buckets[Key15(rgb)];
            b.r += rgb >> 16;
            b.g += rgb >> 8 & 0xFF;
            b.b += rgb & 0xFF;
            ++b.count;
        }
    }
    std::vector<int> order;
    for (int k = 0; k < 32768; ++k)
        if (buckets[static_cast<std::size_t>(k)].count > 0) order.push_back(k);
    // Can be below 256 even after ExactColours failed, since many 24-bit colours may share one
    // 15-bit key. Table entries past it stay black and are not considered below.
    std::size_t kept = std::min<std::size_t>(order.size(), 256);
    std::partial_sort(order.begin(), order.begin() + static_cast<long>(kept), order.end(), [&](int a, int b) {
        return buckets[static_cast<std::size_t>(a)].count > buckets[static_cast<std::size_t>(b)].count;
    });
    std::array<int, 768> table{};
    for (std::size_t i = 0; i < kept; ++i) {
        const Bucket& b = buckets[static_cast<std::size_t>(order[i])];
        for (int c = 0; c < 3; ++c) {
            std::uint64_t sum = c == 0 ? b.r : c == 1 ? b.g : b.b;
            // Adding half the count rounds to nearest: a sum of 5 over 2 pixels gives 3.
            table[3 * i + c] = static_cast<int>((sum + b.count / 2) / b.count);
            out.colours[3 * i + c] = static_cast<BYTE>(table[3 * i + c]);
        }
    }
    // The nearest table colour of each 15-bit colour, worked out once per colour seen.
    std::vector<std::int16_t> nearest(32768, -1);
    for (int y = 0; y < out.height; ++y) {
        const BYTE* row = DisplayRow(player, y);
        BYTE* dst = out.pixels.data() + static_cast<std::size_t>(y) * out.width;
        for (int x = 0; x < out.width; ++x) {
            std::uint32_t rgb = PixelAt(row, x);
            std::int16_t& slot = nearest[Key15(rgb)];
            // The first pixel with a key settles the slot for later pixels sharing it, measured
            // from that pixel's full colour.
            if (slot < 0) {
                int r = static_cast<int>(rgb >> 16), g = static_cast<int>(rgb >> 8 & 0xFF), b = static_cast<int>(rgb & 0xFF);
                long best = -1;
                for (std::size_t i = 0; i < kept; ++i) {
                    long dr = table[3 * i] - r, dg = table[3 * i + 1] - g, db = table[3 * i + 2] - b;
                    long d = dr * dr + dg * dg + db * db;
                    // On equal distance the earlier entry stays, which is at least as much used.
                    if (best < 0 || d < best) {
                        best = d;
                        slot = static_cast<std::int16_t>(i);
                    }
                }
            }
            dst[x] = static_cast<BYTE>(slot);
        }
    }
}

}  // namespace

void TakePicture(const FlicPlayer& player, IndexedPicture& out) {
    out.width = std::max<int>(player.bufWidth, 0);
    out.height = std::max<int>(player.bufHeight, 0);
    out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, 0);
    out.colours = Colours{};
    if (!player.HiColour()) {
        out.colours = ColoursInEffect(player);
        for (int y = 0; y < out.height; ++y)
            std::memcpy(out.pixels.data() + static_cast<std::size_t>(y) * out.width, DisplayRow(player, y),
                        static_cast<std::size_t>(out.width));
        return;
    }
    if (!ExactColours(player, out)) {
        // The failed attempt has filled the whole table, and the reduced one may set fewer
        // entries, so the leftovers are cleared.
        out.colours = Colours{};
        ReducedColours(player, out);
    }
}
