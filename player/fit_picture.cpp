#include <algorithm>

#include "player/flic_player.h"

double VerticalScale(int width, int flicWidth, PixelAspect aspect) {
    // For a square aspect the factors are 1 and the quotient is width / flicWidth exactly.
    return static_cast<double>(width) * aspect.num / (static_cast<double>(flicWidth) * aspect.den);
}

int PictureHeight(int width, int flicWidth, int flicHeight, PixelAspect aspect) {
    if (flicWidth < 1) return 0;
    return static_cast<int>(flicHeight * VerticalScale(width, flicWidth, aspect));
}

RECT FitPicture(const RECT& client, int flicWidth, int flicHeight, PixelAspect aspect) {
    int w = client.right - client.left;
    int h = client.bottom - client.top;
    if (flicWidth < 1 || flicHeight < 1 || w < 1 || h < 1) return client;
    int width = w;
    if (PictureHeight(w, flicWidth, flicHeight, aspect) > h) {
        // Too tall at the full width: the widest picture that the height holds. The estimate
        // is corrected both ways because the height is a truncated product.
        double estimate = static_cast<double>(h) * flicWidth * aspect.den / (static_cast<double>(flicHeight) * aspect.num);
        width = static_cast<int>(std::clamp(estimate, 0.0, static_cast<double>(w)));
        while (width > 0 && PictureHeight(width, flicWidth, flicHeight, aspect) > h) --width;
        while (width < w && PictureHeight(width + 1, flicWidth, flicHeight, aspect) <= h) ++width;
        if (width < 1) return client;  // a sliver of an animation: as wide as the client
    }
    int height = PictureHeight(width, flicWidth, flicHeight, aspect);
    int left = client.left + (w - width) / 2;
    int top = client.top + (h - height) / 2;
    return {static_cast<std::int16_t>(left), static_cast<std::int16_t>(top), static_cast<std::int16_t>(left + width),
            static_cast<std::int16_t>(top + height)};
}
