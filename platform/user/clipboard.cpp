// The clipboard: the program fills it between OpenClipboard and CloseClipboard; on the close
// the backend offers what it holds to other programs. Only text and DIBs are taken, and a DIB
// is checked against its block, since the backend reads it after the program let go of it.
#include <cstring>
#include <map>

#include "platform/backend.h"
#include "platform/user/user_internal.h"

namespace {

struct Clipboard {
    bool open = false;
    bool changed = false;  // emptied or given data since it was opened
    std::map<UINT, HGLOBAL> blocks;  // the clipboard's own, by format
};

Clipboard& State() {
    static auto* clipboard = new Clipboard;  // never destroyed: blocks may be freed at exit
    return *clipboard;
}

// Larger images are refused: the backend makes an RGB copy, and a toolkit another.
constexpr long kMaxPixels = 64L * 1024 * 1024;

// The block's bytes while it is locked.
class Locked {
public:
    explicit Locked(HGLOBAL block) : block_(block), bytes_(static_cast<const BYTE*>(GlobalLock(block))) {
        if (bytes_ != nullptr) size_ = GlobalSize(block);
    }
    ~Locked() {
        if (bytes_ != nullptr) GlobalUnlock(block_);
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    const BYTE* bytes() const { return bytes_; }
    DWORD size() const { return size_; }

private:
    HGLOBAL block_;
    const BYTE* bytes_;
    DWORD size_ = 0;
};

bool TextOf(HGLOBAL block, std::string* text) {
    Locked data(block);
    if (data.bytes() == nullptr) return false;
    const void* end = std::memchr(data.bytes(), 0, data.size());
    if (end == nullptr) return false;
    if (text != nullptr) text->assign(reinterpret_cast<const char*>(data.bytes()), static_cast<const BYTE*>(end) - data.bytes());
    return true;
}

// The RGB picture of a packed DIB; false when the block does not hold a whole one of a kind
// taken here.
bool ImageOf(HGLOBAL block, platform::ClipboardImage* image) {
    Locked data(block);
    if (data.bytes() == nullptr || data.size() < sizeof(BITMAPINFOHEADER)) return false;
    BITMAPINFOHEADER h;
    std::memcpy(&h, data.bytes(), sizeof h);
    int bits = h.biBitCount;
    if (h.biSize < sizeof h || h.biSize > data.size() || h.biPlanes != 1 || h.biCompression != BI_RGB) return false;
    if (bits != 8 && bits != 24 && bits != 32) return false;
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) return false;
    long width = h.biWidth;
    long height = h.biHeight < 0 ? -static_cast<long>(h.biHeight) : h.biHeight;
    if (width > kMaxPixels || height > kMaxPixels / width) return false;
    DWORD colours = bits == 8 ? (h.biClrUsed != 0 ? h.biClrUsed : 256) : 0;
    if (colours > 256) return false;
    std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits / 8 + 3) & ~std::uint64_t{3};
    std::uint64_t pixels = h.biSize + 4ull * colours;
    if (pixels + stride * height > data.size()) return false;
    if (image == nullptr) return true;

    const BYTE* table = data.bytes() + h.biSize;  // blue, green, red, 0
    image->width = static_cast<int>(width);
    image->height = static_cast<int>(height);
    image->rgb.assign(static_cast<std::size_t>(width * height * 3), 0);
    BYTE* out = image->rgb.data();
    for (long r = 0; r < height; ++r) {
        long stored = h.biHeight > 0 ? height - 1 - r : r;  // bottom-up unless the height is negative
        const BYTE* row = data.bytes() + pixels + stored * stride;
        for (long c = 0; c < width; ++c, out += 3) {
            const BYTE* bgr = row + c * (bits / 8);
            if (bits == 8) {
                if (*bgr >= colours) continue;  // no colour for it: black
                bgr = table + 4 * *bgr;
            }
            out[0] = bgr[2];
            out[1] = bgr[1];
            out[2] = bgr[0];
        }
    }
    return true;
}

void FreeBlocks(Clipboard& clipboard) {
    for (auto& [format, block] : clipboard.blocks) GlobalFree(block);
    clipboard.blocks.clear();
}

}  // namespace

BOOL OpenClipboard(HWND hwnd) {
    Clipboard& clipboard = State();
    if (clipboard.open || (hwnd != 0 && user_internal::FindMutable(hwnd) == nullptr)) return FALSE;
    clipboard.open = true;
    clipboard.changed = false;
    return TRUE;
}

BOOL EmptyClipboard() {
    Clipboard& clipboard = State();
    if (!clipboard.open) return FALSE;
    FreeBlocks(clipboard);
    clipboard.changed = true;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    Clipboard& clipboard = State();
    if (!clipboard.open || data == 0) return 0;
    bool valid = (format == CF_TEXT && TextOf(data, nullptr)) || (format == CF_DIB && ImageOf(data, nullptr));
    if (!valid) return 0;
    auto [at, added] = clipboard.blocks.emplace(format, data);
    if (!added && at->second != data) {
        GlobalFree(at->second);
        at->second = data;
    }
    clipboard.changed = true;
    return data;
}

BOOL CloseClipboard() {
    Clipboard& clipboard = State();
    if (!clipboard.open) return FALSE;
    clipboard.open = false;
    if (!clipboard.changed) return TRUE;
    platform::ClipboardContents contents;
    if (auto text = clipboard.blocks.find(CF_TEXT); text != clipboard.blocks.end())
        contents.hasText = TextOf(text->second, &contents.text);
    if (auto dib = clipboard.blocks.find(CF_DIB); dib != clipboard.blocks.end())
        contents.hasImage = ImageOf(dib->second, &contents.image);
    platform::CurrentBackend().ClipboardChanged(contents);
    return TRUE;
}
