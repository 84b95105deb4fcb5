#include <algorithm>

#include "player/flic_player.h"

int PictureHeight(int width, int flicWidth, int flicHeight) {
    if (flicWidth < 1) return 0;
    double scale = static_cast<double>(width) / flicWidth;
    return static_cast<int>(flicHeight * scale);
}

RECT FitPicture(const RECT& client, int flicWidth, int flicHeight) {
    int w = client.right - client.left;
    int h = client.bottom - client.top;
    if (flicWidth < 1 || flicHeight < 1 || w < 1 || h < 1) return client;
    int width = w;
    if (PictureHeight(w, flicWidth, flicHeight) > h) {
        // Too tall at the full width: the widest picture that the height holds. The estimate
        // is corrected both ways because the height is a truncated product.
        width = std::clamp(static_cast<int>(static_cast<double>(h) * flicWidth / flicHeight), 0, w);
        while (width > 0 && PictureHeight(width, flicWidth, flicHeight) > h) --width;
        while (width < w && PictureHeight(width + 1, flicWidth, flicHeight) <= h) ++width;
        if (width < 1) return client;  // a sliver of an animation: as wide as the client
    }
    int height = PictureHeight(width, flicWidth, flicHeight);
    int left = client.left + (w - width) / 2;
    int top = client.top + (h - height) / 2;
    return {static_cast<std::int16_t>(left), static_cast<std::int16_t>(top), static_cast<std::int16_t>(left + width),
            static_cast<std::int16_t>(top + height)};
}
