/*
 * Draws a shaded text box through RENDER requests, keeping its pixmap and glyph set on the server
 * between calls. The constructor does the asking that needs replies and sets usable_ last, so Put
 * may be called only when Usable() is true. Put replaces the pixmap when the box's size changes
 * and the glyph set when the text object does, then paints surface, shade and glyphs in that order
 * and copies the result to the window. Upload adds a glyph's cell just before the first drawing
 * that names it.
 */
#include "platform/qt/server_text.h"

#include <cstdlib>
#include <cstring>

#include "platform/qt/overlay_text.h"
#include "platform/qt/shared_pixels.h"

#include <xcb/render.h>
#include <xcb/xcb.h>

namespace qtbackend {
namespace {

xcb_connection_t* Connection(void* c) { return static_cast<xcb_connection_t*>(c); }

// The channel masks mean something only in a direct format; an indexed one goes through a colour
// map.
bool Direct(const xcb_render_pictforminfo_t& f, std::uint8_t depth) {
    return f.type == XCB_RENDER_PICT_TYPE_DIRECT && f.depth == depth;
}

}  // namespace

// Waits for the server twice, for the version and for the formats. Each early return leaves
// usable_ false and the ids not yet made at 0, which the destructor skips.
ServerText::ServerText(void* connection) : connection_(connection) {
    xcb_connection_t* c = Connection(connection_);
    const xcb_query_extension_reply_t* render = xcb_get_extension_data(c, &xcb_render_id);
    if (render == nullptr || !render->present) return;
    // Solid pictures came with 0.10.
    xcb_render_query_version_reply_t* version =
        xcb_render_query_version_reply(c, xcb_render_query_version(c, 0, 11), nullptr);
    // The minor number counts only while the major is 0: 0.9 fails, 0.10 and 1.0 pass.
    bool recent = version != nullptr && (version->major_version > 0 || version->minor_version >= 10);
    std::free(version);
    if (!recent) return;
    xcb_render_query_pict_formats_reply_t* formats =
        xcb_render_query_pict_formats_reply(c, xcb_render_query_pict_formats(c), nullptr);
    if (formats == nullptr) return;
    const xcb_render_pictforminfo_t* f = xcb_render_query_pict_formats_formats(formats);
    for (int i = 0, n = xcb_render_query_pict_formats_formats_length(formats); i < n; ++i) {
        // The masks are given before shifting, so each 8-bit channel has mask 0xff and its shift
        // tells where it lies in the pixel.
        const xcb_render_directformat_t& d = f[i].direct;
        if (Direct(f[i], 8) && d.alpha_mask == 0xff && d.alpha_shift == 0 && d.red_mask == 0 && d.green_mask == 0 &&
            d.blue_mask == 0)
            a8_ = f[i].id;
        // The surface's 0x00RRGGBB.
        if (Direct(f[i], 24) && d.alpha_mask == 0 && d.red_mask == 0xff && d.red_shift == 16 && d.green_mask == 0xff &&
            d.green_shift == 8 && d.blue_mask == 0xff && d.blue_shift == 0)
            rgb24_ = f[i].id;
    }
    std::free(formats);
    if (a8_ == 0 || rgb24_ == 0) return;
    white_ = xcb_generate_id(c);
    xcb_render_create_solid_fill(c, white_, xcb_render_color_t{0xffff, 0xffff, 0xffff, 0xffff});
    // The shade: (0, 0, 0) at 170 of 255, as the box image has it. A picture of its own rather
    // than FillRectangles, which servers serve with a new one-pixel picture each time.
    shade_ = xcb_generate_id(c);
    // RENDER colours have 16 bits a channel; times 257 spreads 8 bits over them: 255 becomes 65535
    // and 170 becomes 43690 (0xaaaa).
    xcb_render_create_solid_fill(c, shade_, xcb_render_color_t{0, 0, 0, 170 * 257});
    usable_ = true;
}

// Uses the connection, which must therefore outlive this object.
ServerText::~ServerText() {
    xcb_connection_t* c = Connection(connection_);
    if (picture_ != 0) xcb_render_free_picture(c, picture_);
    if (pixmap_ != 0) xcb_free_pixmap(c, pixmap_);
    if (glyphs_ != 0) xcb_render_free_glyph_set(c, glyphs_);
    if (white_ != 0) xcb_render_free_picture(c, white_);
    if (shade_ != 0) xcb_render_free_picture(c, shade_);
}

// Sends the cell of one glyph unless sent_ already has its id. Glyphs sharing a cell id share the
// upload; sent_ is indexed by id and grows to the highest one seen.
void ServerText::Upload(const OverlayText& text, std::size_t glyph) {
    const OverlayText::Cell& cell = text.GlyphCell(glyph);
    auto id = static_cast<std::size_t>(cell.id);
    if (id < sent_.size() && sent_[id]) return;
    if (id >= sent_.size()) sent_.resize(id + 1);
    sent_[id] = true;
    // Rows of 8-bit cover, each padded to 32 bits.
    std::size_t stride = (static_cast<std::size_t>(cell.width) + 3) & ~std::size_t{3};
    // A cell 5 wide and 7 high has a stride of 8 and takes 56 bytes; the fill leaves the three
    // padding bytes of each row zero.
    cover_.assign(stride * static_cast<std::size_t>(cell.height), 0);
    for (int row = 0; row < cell.height; ++row)
        std::memcpy(&cover_[row * stride], &cell.cover[static_cast<std::size_t>(row) * cell.width], static_cast<std::size_t>(cell.width));
    // The cell's corner lies at `corner` from the origin; the server's glyph names the origin from the corner.
    xcb_render_glyphinfo_t info{static_cast<std::uint16_t>(cell.width), static_cast<std::uint16_t>(cell.height),
                                static_cast<std::int16_t>(-cell.corner.x()), static_cast<std::int16_t>(-cell.corner.y()), 0, 0};
    auto gid = static_cast<std::uint32_t>(cell.id);
    xcb_render_add_glyphs(Connection(connection_), glyphs_, 1, &gid, &info, static_cast<std::uint32_t>(cover_.size()),
                          cover_.data());
}

// Works in box coordinates on a pixmap as large as the whole box, though only `part` is redrawn.
// The requests are queued in order and not flushed here.
void ServerText::Put(const Box& box, const QRect& part, const OverlayText& text) {
    xcb_connection_t* c = Connection(connection_);
    QSize size = box.inSurface.size();
    // Cell ids mean something only within one OverlayText, told apart by address. The set and
    // sent_ are reset together, or Upload would skip cells the new set does not hold.
    if (&text != owner_) {
        if (glyphs_ != 0) xcb_render_free_glyph_set(c, glyphs_);
        glyphs_ = xcb_generate_id(c);
        xcb_render_create_glyph_set(c, glyphs_, a8_);
        owner_ = &text;
        sent_.clear();
    }
    // The picture is bound to its pixmap, so both are replaced. The pixmap's depth of 24 has to
    // match rgb24_.
    if (pixmapSize_ != size) {
        if (picture_ != 0) xcb_render_free_picture(c, picture_);
        if (pixmap_ != 0) xcb_free_pixmap(c, pixmap_);
        pixmap_ = xcb_generate_id(c);
        xcb_create_pixmap(c, 24, pixmap_, box.drawable, static_cast<std::uint16_t>(size.width()), static_cast<std::uint16_t>(size.height()));
        picture_ = xcb_generate_id(c);
        xcb_render_create_picture(c, picture_, pixmap_, rgb24_, 0, nullptr);
        pixmapSize_ = size;
    }
    // The surface under the part, and the window colour where the part reaches past it.
    QRect under = part.translated(box.inSurface.topLeft());
    // With a surface 100 wide and the box at x 90, a part 20 wide from x 0 covers 90 to 109 and
    // only its first 10 columns lie inside. The whole part is then filled first and the surface
    // put over those columns.
    QRect inside = under & QRect(QPoint(), box.surfaceSize);
    if (inside != under) {
        xcb_rectangle_t r{static_cast<std::int16_t>(part.x()), static_cast<std::int16_t>(part.y()),
                          static_cast<std::uint16_t>(part.width()), static_cast<std::uint16_t>(part.height())};
        xcb_poly_fill_rectangle(c, pixmap_, box.gc, 1, &r);
    }
    if (!inside.isEmpty())
        PutFromSegment(connection_, pixmap_, box.gc, box.surfaceSize, box.segment, inside, inside.topLeft() - box.inSurface.topLeft());
    // Shade at 170 of 255 leaves a third of what is below: a white 255 becomes 85.
    xcb_render_composite(c, XCB_RENDER_PICT_OP_OVER, shade_, 0, picture_, 0, 0, 0, 0, static_cast<std::int16_t>(part.x()),
                         static_cast<std::int16_t>(part.y()), static_cast<std::uint16_t>(part.width()),
                         static_cast<std::uint16_t>(part.height()));
    // Each glyph whose cell reaches into the part, white through its cover, one after another as
    // Qt draws them. The pixmap beyond the part is not shown.
    commands_.clear();
    QPoint pen(0, 0);
    for (std::size_t i = 0; i < text.Glyphs(); ++i) {
        const OverlayText::Cell& cell = text.GlyphCell(i);
        QPoint origin = text.GlyphOrigin(i);
        if (!QRect(origin + cell.corner, QSize(cell.width, cell.height)).intersects(part)) continue;
        Upload(text, i);
        // Glyphs are uploaded with no advance, so the server's pen stays at the last origin.
        // Origins (4, 12) and (11, 12) give steps (4, 12) and (7, 0); a skipped glyph leaves the
        // pen alone.
        QPoint delta = origin - pen;
        pen = origin;
        // Each glyph is an element of its own, 12 bytes long: a count of 1, three bytes of
        // padding, the two 16-bit steps and the 32-bit id.
        std::uint8_t head[8] = {1, 0, 0, 0};
        auto dx = static_cast<std::int16_t>(delta.x()), dy = static_cast<std::int16_t>(delta.y());
        std::memcpy(head + 4, &dx, 2);
        std::memcpy(head + 6, &dy, 2);
        auto id = static_cast<std::uint32_t>(cell.id);
        commands_.insert(commands_.end(), head, head + 8);
        auto* bytes = reinterpret_cast<const std::uint8_t*>(&id);
        commands_.insert(commands_.end(), bytes, bytes + 4);
    }
    // The 0 after picture_ means no mask format: each glyph is blended by itself instead of all
    // being merged into one mask first.
    if (!commands_.empty())
        xcb_render_composite_glyphs_32(c, XCB_RENDER_PICT_OP_OVER, white_, picture_, 0, glyphs_, 0, 0,
                                       static_cast<std::uint32_t>(commands_.size()), commands_.data());
    // The window changes only here, with the finished part, so no half-drawn box appears on it.
    xcb_copy_area(c, pixmap_, box.drawable, box.gc, static_cast<std::int16_t>(part.x()), static_cast<std::int16_t>(part.y()),
                  static_cast<std::int16_t>(box.onWindow.x() + part.x()), static_cast<std::int16_t>(box.onWindow.y() + part.y()),
                  static_cast<std::uint16_t>(part.width()), static_cast<std::uint16_t>(part.height()));
}

}  // namespace qtbackend
