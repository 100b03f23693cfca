// Images and sounds: loading, drawing, blocking plays, invalid handles.
#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/hall_fixture.h"

namespace {

// PNG stores integers with the highest byte first. A pixel written as 0xff0000ff therefore goes
// out as ff 00 00 ff, so the literals in the tests read as red, green, blue, alpha.
void PutBigEndian(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += char((value >> shift) & 0xff);
}

uint32_t Crc32(const std::string& bytes) {
    uint32_t crc = 0xffffffffu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        // One CRC-32 step, lowest bit first. The bracketed mask is all ones when the low bit is
        // set and zero otherwise, so the polynomial is mixed in without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// An RGBA PNG, its pixel rows stored without compression.
std::string Png(int width, int height, const std::vector<uint32_t>& rgba) {
    std::string raw;
    for (int y = 0; y < height; ++y) {
        // Each row starts with its filter type, and 0 means the bytes are stored as they are. A 4
        // by 1 image gives 1 + 4 * 4 = 17 raw bytes.
        raw += '\0';
        for (int x = 0; x < width; ++x) PutBigEndian(raw, rgba[y * width + x]);
    }
    std::string zlib = "\x78\x01";
    // A single deflate block, marked as final and stored. Its length field has 16 bits, so height
    // * (1 + 4 * width) must not exceed 65535.
    zlib += '\x01';
    uint16_t length = static_cast<uint16_t>(raw.size());
    zlib += char(length & 0xff);
    zlib += char(length >> 8);
    // The length is repeated with its bits inverted, as a stored block requires. For 17 bytes the
    // four length bytes are 11 00 ee ff.
    zlib += char(~length & 0xff);
    zlib += char((~length >> 8) & 0xff);
    zlib += raw;
    // Adler-32 runs over the raw bytes, not over the block header. The plain sum starts at 1, and
    // the sum of sums ends up in the high half.
    uint32_t a = 1, b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBigEndian(zlib, (b << 16) | a);
    auto chunk = [](const std::string& type, const std::string& data) {
        std::string out;
        PutBigEndian(out, static_cast<uint32_t>(data.size()));
        out += type + data;
        // The checksum covers the type and the data, while the length before them counts the data
        // alone.
        PutBigEndian(out, Crc32(type + data));
        return out;
    };
    std::string header;
    PutBigEndian(header, width);
    PutBigEndian(header, height);
    // The explicit count of 5 keeps the zero bytes, at which a plain literal would end. The first
    // two bytes say 8 bits per channel and colour type 6, which is RGBA.
    header += std::string("\x08\x06\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", zlib) + chunk("IEND", "");
}

// Mono 16-bit PCM at 22050 Hz.
std::string Wav(int frames) {
    auto le = [](std::string& out, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out += char((value >> (8 * i)) & 0xff);
    };
    std::string out = "RIFF";
    // The RIFF size counts what follows its own field: 36 header bytes and two per frame, so 2205
    // frames give 4446.
    le(out, 36 + frames * 2, 4);
    out += "WAVEfmt ";
    le(out, 16, 4);
    le(out, 1, 2);
    le(out, 1, 2);
    le(out, 22050, 4);
    // Bytes per second: 22050 frames of 2 bytes each.
    le(out, 44100, 4);
    le(out, 2, 2);
    le(out, 16, 2);
    out += "data";
    le(out, frames * 2, 4);
    // A sawtooth that climbs from -10000 to 9600 in steps of 400 and starts again every 50 frames.
    // The cast keeps the two's complement bits of negative samples.
    for (int i = 0; i < frames; ++i) le(out, static_cast<uint16_t>((i % 50) * 400 - 10000), 2);
    return out;
}

// Test files go in a folder of their own; the working folder stays.
struct KitMedia : KitFixture {
    void SetUp() override {
        // mkdtemp fills in the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char pattern[] = "/tmp/kit_media_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        KitFixture::SetUp();
    }
    void TearDown() override {
        KitFixture::TearDown();
        std::filesystem::remove_all(folder);
    }
    // Returns the full path, so a call can sit inside a loader's argument. The temporary string
    // lives until that whole statement ends, which keeps c_str() valid for the load.
    std::string Write(const char* name, const std::string& bytes) {
        const std::string path = folder + "/" + name;
        WriteBytes(path, bytes);
        return path;
    }
    std::string folder;
};

TEST_F(KitMedia, DrawGraphLeavesTransparentPixelsOut) {
    // opaque red, transparent green, half-transparent white, opaque blue
    int image = LoadGraph(Write("lamp.png", Png(4, 1, {0xff0000ff, 0x00ff0000, 0xffffff80, 0x0000ffff})).c_str());
    ASSERT_GT(image, 0);
    DrawBox(0, 0, 40, 40, GetColor(100, 100, 100), 1);
    DrawGraph(10, 20, image, 1);
    EXPECT_EQ(headless::Pixel(10, 20), 0xff0000u);
    EXPECT_EQ(headless::Pixel(11, 20), 0x646464u);
    // White at alpha 0x80 over grey 0x64 comes to about 178. The test asks only for a value
    // strictly between the two, so rounding is left open.
    uint32_t blended = headless::Pixel(12, 20);
    EXPECT_GT(blended & 0xff, 0x64u);
    EXPECT_LT(blended & 0xff, 0xffu);
    EXPECT_EQ(headless::Pixel(13, 20), 0x0000ffu);
    EXPECT_EQ(headless::Pixel(14, 20), 0x646464u);
    // Partly off screen: clipped, nothing else changes.
    DrawGraph(638, 479, image, 1);
    EXPECT_EQ(headless::Pixel(638, 479), 0xff0000u);
    const headless::DrawOp& op = headless::PendingOps().back();
    EXPECT_EQ(op.kind, headless::DrawOp::Graph);
    EXPECT_EQ(op.handle, image);
    EXPECT_EQ(op.x, 638);
    DrawGraph(-3, 0, image, 1);
    EXPECT_EQ(headless::Pixel(0, 0), 0x0000ffu) << "only the last column lands on screen";
    EXPECT_EQ(headless::Pixel(1, 0), 0x646464u);
    // A lamp position read from a file is used as it stands, however far off.
    ClearDrawScreen();
    // The extreme values would overflow an int if the image width were simply added to them. At -5
    // the four columns end at -2, just outside the left edge.
    for (int far : {INT_MIN, -5, 700, INT_MAX}) {
        DrawGraph(far, 0, image, 1);
        DrawGraph(0, far, image, 1);
        DrawGraph(far, far, image, 1);
    }
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) ASSERT_EQ(headless::Pixel(x, y), 0u) << x << "," << y;
}

TEST_F(KitMedia, AWavWithoutSamplesIsASilentSoundOfNoLength) {
    int sound = LoadSoundMem(Write("empty.wav", Wav(0)).c_str(), 3, -1);
    ASSERT_GT(sound, 0);
    EXPECT_EQ(headless::SoundLengthMs(sound), 0);
    PlaySoundMem(sound, DX_PLAYTYPE_NORMAL, 1);
    EXPECT_EQ(headless::Now(), 0);
    EXPECT_EQ(DeleteSoundMem(sound, 0), 0);
}

TEST_F(KitMedia, MissingOrBrokenFilesGiveMinusOneAndDrawNothing) {
    std::string garbage = Write("broken.png", "not an image at all");
    // Has the RIFF and WAVE marks, but neither a format nor a data chunk.
    std::string noise = Write("broken.wav", "RIFF....WAVE");
    EXPECT_EQ(LoadGraph((folder + "/absent.png").c_str()), -1);
    EXPECT_EQ(LoadGraph(garbage.c_str()), -1);
    EXPECT_EQ(LoadSoundMem((folder + "/absent.wav").c_str(), 3, -1), -1);
    EXPECT_EQ(LoadSoundMem(noise.c_str(), 3, -1), -1);
    DrawGraph(0, 0, -1, 1);
    // A draw with a bad handle is still recorded, handle and all, though it paints nothing.
    ASSERT_EQ(headless::PendingOps().size(), 1u);
    EXPECT_EQ(headless::PendingOps()[0].kind, headless::DrawOp::Graph);
    EXPECT_EQ(headless::PendingOps()[0].handle, -1);
    int start = headless::Now();
    PlaySoundMem(-1, DX_PLAYTYPE_NORMAL, 1);
    EXPECT_EQ(headless::Now(), start);
    EXPECT_TRUE(headless::SoundsPlayed().empty());
    int lit = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) lit += headless::Pixel(x, y) != 0;
    EXPECT_EQ(lit, 0);
}

TEST_F(KitMedia, DeleteRejectsInvalidHandlesWithoutEffect) {
    int image = LoadGraph(Write("one.png", Png(1, 1, {0x00ff00ff})).c_str());
    int sound = LoadSoundMem(Write("one.wav", Wav(2205)).c_str(), 3, -1);
    ASSERT_GT(image, 0);
    ASSERT_GT(sound, 0);
    // A live sound handle counts as invalid here, and the image handle does below, so the two
    // kinds must not share numbers.
    for (int invalid : {0, -1, 12345, sound}) EXPECT_EQ(DeleteGraph(invalid, 0), -1) << invalid;
    for (int invalid : {0, -1, 12345, image}) EXPECT_EQ(DeleteSoundMem(invalid, 0), -1) << invalid;
    DrawGraph(3, 3, image, 1);
    EXPECT_EQ(headless::Pixel(3, 3), 0x00ff00u) << "the image survives";
    EXPECT_EQ(headless::SoundLengthMs(sound), 100);
    EXPECT_EQ(DeleteGraph(image, 0), 0);
    EXPECT_EQ(DeleteGraph(image, 0), -1);
    EXPECT_EQ(DeleteSoundMem(sound, 0), 0);
    EXPECT_EQ(DeleteSoundMem(sound, 0), -1);
    ClearDrawScreen();
    DrawGraph(3, 3, image, 1);
    EXPECT_EQ(headless::Pixel(3, 3), 0u);
}

TEST_F(KitMedia, NormalPlayBlocksForTheSoundsLength) {
    int sound = LoadSoundMem(Write("notice.wav", Wav(11025)).c_str(), 3, -1);
    ASSERT_GT(sound, 0);
    ASSERT_EQ(headless::SoundLengthMs(sound), 500);
    // Moves the clock off zero, so that the log shows when a play began: the second starts at 7 +
    // 500 = 507.
    Sleep(7);
    PlaySoundMem(sound, DX_PLAYTYPE_NORMAL, 1);
    EXPECT_EQ(headless::Now(), 507);
    PlaySoundMem(sound, DX_PLAYTYPE_NORMAL, 1);
    EXPECT_EQ(headless::Now(), 1007);
    ASSERT_EQ(headless::SoundsPlayed().size(), 2u);
    EXPECT_EQ(headless::SoundsPlayed()[1].timeMs, 507);
    EXPECT_EQ(headless::SoundsPlayed()[1].handle, sound);
    EXPECT_EQ(headless::SoundsPlayed()[1].playType, DX_PLAYTYPE_NORMAL);

    // The window going away ends the wait at once.
    headless::CloseWindowAt(1200);
    PlaySoundMem(sound, DX_PLAYTYPE_NORMAL, 1);
    EXPECT_EQ(headless::Now(), 1200);
}

TEST_F(KitMedia, SavePngWritesTheBackBuffer) {
    // The right and bottom edges are exclusive: this paints pixels 0 and 1 of the top row. Drawn
    // back at 100, red therefore ends at 101.
    DrawBox(0, 0, 2, 1, GetColor(255, 0, 0), 1);
    std::string path = folder + "/shot.png";
    ASSERT_TRUE(headless::SavePng(path.c_str()));
    int image = LoadGraph(path.c_str());
    ASSERT_GT(image, 0);
    ClearDrawScreen();
    DrawGraph(100, 100, image, 1);
    EXPECT_EQ(headless::Pixel(101, 100), 0xff0000u);
    EXPECT_EQ(headless::Pixel(102, 100), 0u);
}

}  // namespace
