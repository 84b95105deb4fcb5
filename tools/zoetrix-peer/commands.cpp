/*
 * Each command here gets its data through PlayerClient and prints only once every step has
 * succeeded, so a failure leaves stdout empty. A call that yields no value has its reason in
 * player.error(), which goes to Fail. Snapshot joins the calls to MakeBmp and writes the file.
 */
#include "tools/zoetrix-peer/commands.h"

#include <QFile>
#include <cstdio>
#include <span>

#include "tools/zoetrix-peer/bmp_snapshot.h"

namespace zpeer {
namespace {

// Only a view: the QByteArray must stay alive and unchanged while it is used.
std::span<const std::uint8_t> BytesOf(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    auto size = static_cast<qint64>(bytes.size());
    // QFile buffers its output, so a full count alone does not prove success; the flush brings out
    // late errors such as a full disk. A failure can leave a partial file behind.
    return file.write(reinterpret_cast<const char*>(bytes.data()), size) == size && file.flush();
}

}  // namespace

// Returns the exit status, so that callers can report and leave in one statement.
int Fail(const std::string& message) {
    std::fprintf(stderr, "zoetrix-peer: %s\n", message.c_str());
    return 1;
}

int Size(PlayerClient& player) {
    auto reply = player.Call("GetFrameSize");
    if (!reply) return Fail(player.error());
    std::printf("width: %d\nheight: %d\n", reply->at(0).toInt(), reply->at(1).toInt());
    return 0;
}

int Palette(PlayerClient& player) {
    auto handle = player.CallHandle("GetPalette");
    if (!handle) return Fail(player.error());
    qsizetype entries = 0;
    // Handle 0 means that there is no logical palette; this prints zero entries and still counts
    // as success.
    if (*handle != 0) {
        auto rgb = player.CallBytes("GetPaletteEntries", *handle);
        if (!rgb) return Fail(player.error());
        entries = rgb->size() / 3;
    }
    std::printf("handle: %u\nentries: %lld\n", *handle, static_cast<long long>(entries));
    return 0;
}

int Snapshot(PlayerClient& player, const std::string& path) {
    auto dib = player.CallHandle("GetFrameDib");
    if (!dib) return Fail(player.error());
    if (*dib == 0) return Fail("the player has no frame to take yet (nothing played)");
    auto palette = player.CallHandle("GetPalette");
    if (!palette) return Fail(player.error());
    auto block = player.CallBytes("ReadGlobal", *dib);
    if (!block) return Fail(player.error());
    // Only a palette device builds a logical palette; its colour table then holds indices.
    QByteArray rgb;
    if (*palette != 0) {
        auto entries = player.CallBytes("GetPaletteEntries", *palette);
        if (!entries) return Fail(player.error());
        rgb = *entries;
    }
    // The palette handle decides how the colour table is read; with handle 0, rgb is empty and
    // MakeBmp does not look at it.
    BmpFile shot = MakeBmp(BytesOf(*block), *palette != 0, BytesOf(rgb));
    // A refused block ends here, before WriteFile would truncate a file already at path.
    if (shot.file.empty()) return Fail(shot.error);
    if (!WriteFile(path, shot.file)) return Fail("cannot write " + path);
    std::printf("file: %s\nwidth: %d\nheight: %d\n", path.c_str(), shot.width, shot.height);
    return 0;
}

}  // namespace zpeer
