// The back buffer and what draws into it besides text: clearing, flipping,
// lines, boxes and images. Positions may come from data files unchecked, so
// every extent is worked out in 64 bits before it is clipped to the screen.
//
// [SECTION] screen
// [SECTION] lines and boxes
// [SECTION] images
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "kit/kit.h"
#include "kit/kit_state.h"

using kit::ScreenHeight;
using kit::ScreenWidth;
using kit::state;

namespace {

// The caller notes the rows.
void Plot(int x, int y, uint32_t color) {
    // DrawLine walks its whole length, off-screen part included, and relies on this test to keep
    // the index inside the buffer.
    if (x < 0 || y < 0 || x >= ScreenWidth || y >= ScreenHeight) return;
    state.backBuffer[y * ScreenWidth + x] = color;
}

// Rows y0..y1-1 of columns x0..x1-1, clipped to the screen.
void FillRect(long long x0, long long y0, long long x1, long long y1, uint32_t color) {
    // Both ends clamp to 0..ScreenWidth, so a rectangle wholly off one side collapses: columns
    // -50..-10 become 0 and 0, and nothing is filled.
    const int left = static_cast<int>(std::clamp<long long>(x0, 0, ScreenWidth));
    const int right = static_cast<int>(std::clamp<long long>(x1, 0, ScreenWidth));
    const int top = static_cast<int>(std::clamp<long long>(y0, 0, ScreenHeight));
    const int bottom = static_cast<int>(std::clamp<long long>(y1, 0, ScreenHeight));
    if (left >= right) return;
    kit::Touched(top, bottom);
    for (int y = top; y < bottom; ++y)
        std::fill(state.backBuffer.begin() + y * ScreenWidth + left, state.backBuffer.begin() + y * ScreenWidth + right,
                  color);
}

// Takes the caller's coordinates as given, before any swapping or clipping, so a recording holds
// what was asked for rather than what landed on the screen.
kit::DrawOp ShapeOp(kit::DrawOp::Kind kind, int x1, int y1, int x2, int y2, unsigned color, int fill = 0) {
    kit::DrawOp op;
    op.kind = kind;
    op.x = x1;
    op.y = y1;
    op.x2 = x2;
    op.y2 = y2;
    op.color = color;
    op.fill = fill;
    return op;
}

}  // namespace

namespace kit {

// The handle counter is left alone, so handles given out earlier become unknown instead of naming
// a later image.
void ReleaseImages() { state.images.clear(); }

}  // namespace kit

// [SECTION] screen

int ClearDrawScreen() {
    std::fill(state.backBuffer.begin(), state.backBuffer.end(), 0u);
    kit::TouchedAll();
    if (kit::PlatformRecording()) kit::PlatformRecord(kit::DrawOp{});  // kind Clear
    return 0;
}

int ScreenFlip() {
    // The keys noted by WaitKey are dealt with as the new screen appears. The touched rows go to
    // the platform before Shown is told that they are on display.
    kit::NextScreenShown();
    kit::PlatformPresent(state.backBuffer.data(), state.dirtyTop, state.dirtyBottom);
    kit::Shown();
    return 0;
}

unsigned GetColor(int red, int green, int blue) {
    // Packs 0xRRGGBB with the top byte zero: 255, 128, 0 gives 0xff8000. Only the low eight bits
    // of each part count, so 256 becomes 0.
    return (unsigned(red & 0xff) << 16) | (unsigned(green & 0xff) << 8) | unsigned(blue & 0xff);
}

// [SECTION] lines and boxes

// Bresenham from the first point towards the second; the end point stays out.
int DrawLine(int x1, int y1, int x2, int y2, unsigned color, int /*thickness*/) {
    if (kit::PlatformRecording()) kit::PlatformRecord(ShapeOp(kit::DrawOp::Line, x1, y1, x2, y2, color));
    // The rows are clamped so that a line wholly above or below gives an empty range: y from -20
    // to -5 gives 0 and 0, y from 500 to 600 gives 480 and 480.
    kit::Touched(std::clamp(std::min(y1, y2), 0, ScreenHeight), std::clamp(std::max(y1, y2), -1, ScreenHeight - 1) + 1);
    // The difference of two ints may not fit an int, hence the 64-bit distances. dy is kept
    // negative, so err can carry both axes in one sum.
    long long dx = std::llabs(static_cast<long long>(x2) - x1);
    long long dy = -std::llabs(static_cast<long long>(y2) - y1);
    int sx = x1 < x2 ? 1 : -1;
    int sy = y1 < y2 ? 1 : -1;
    long long err = dx + dy;
    int x = x1, y = y1;
    while (x != x2 || y != y2) {
        Plot(x, y, color);
        // Taken once, before either branch changes err, so both tests see the same value and a
        // diagonal step can move x and y together. From 0,0 to 3,1 this plots 0,0 then 1,0 then
        // 2,1.
        long long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    return 0;
}

// Covers x1..x2-1 and y1..y2-1: filled, or its outline only.
int DrawBox(int x1, int y1, int x2, int y2, unsigned color, int fill) {
    if (kit::PlatformRecording()) kit::PlatformRecord(ShapeOp(kit::DrawOp::Box, x1, y1, x2, y2, color, fill));
    // Opposite corners may come in either order. A box without width or height draws nothing,
    // though it has already been recorded.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (x1 == x2 || y1 == y2) return 0;
    if (fill) {
        FillRect(x1, y1, x2, y2, color);
        return 0;
    }
    // Four one-pixel strips just inside the exclusive ends: a box from 10,10 to 20,20 has its
    // edges on rows and columns 10 and 19.
    FillRect(x1, y1, x2, y1 + 1LL, color);
    FillRect(x1, y2 - 1LL, x2, y2, color);
    FillRect(x1, y1, x1 + 1LL, y2, color);
    FillRect(x2 - 1LL, y1, x2, y2, color);
    return 0;
}

// [SECTION] images

int LoadGraph(const char* file, int /*notUse3DFlag*/) {
    if (!file) return -1;
    SDL_Surface* loaded = IMG_Load(file);
    if (!loaded) return -1;
    // DrawGraph reads alpha from the top byte of each 32-bit pixel, so every file format is
    // brought to that layout first.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb) return -1;
    kit::Image image;
    image.width = argb->w;
    image.height = argb->h;
    image.pixels.resize(static_cast<size_t>(argb->w) * argb->h);
    SDL_LockSurface(argb);
    for (int y = 0; y < argb->h; ++y) {
        // Surface rows may be padded to pitch bytes, while the kept pixels are packed at exactly
        // width per row.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                                static_cast<size_t>(y) * argb->pitch);
        std::copy(row, row + argb->w, image.pixels.begin() + static_cast<size_t>(y) * argb->w);
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    // The number is taken only once loading has succeeded, and DeleteGraph does not give it back.
    int handle = state.nextImage++;
    state.images[handle] = std::move(image);
    return handle;
}

int DeleteGraph(int image, int /*logOutFlag*/) {
    return state.images.erase(image) ? 0 : -1;
}

int GetGraphSize(int image, int* width, int* height) {
    auto found = state.images.find(image);
    // For an unknown image the caller's width and height stay untouched.
    if (found == state.images.end()) return -1;
    *width = found->second.width;
    *height = found->second.height;
    return 0;
}

// Transparent pixels (alpha 0) stay out; partly transparent ones blend.
int DrawGraph(int x, int y, int image, int transFlag) {
    if (kit::PlatformRecording()) {
        kit::DrawOp op;
        op.kind = kit::DrawOp::Graph;
        op.x = x;
        op.y = y;
        op.handle = image;
        kit::PlatformRecord(std::move(op));
    }
    auto found = state.images.find(image);
    if (found == state.images.end()) return -1;
    const kit::Image& img = found->second;
    // The image's own rows and columns that land on the screen.
    const long long left = x, top = y;
    const int y0 = static_cast<int>(std::clamp(-top, 0LL, static_cast<long long>(img.height)));
    const int y1 = static_cast<int>(std::clamp(ScreenHeight - top, 0LL, static_cast<long long>(img.height)));
    // An image 32 wide at x = -10 keeps its columns 10..31; at x = 630 it keeps 0..9.
    const int x0 = static_cast<int>(std::clamp(-left, 0LL, static_cast<long long>(img.width)));
    const int x1 = static_cast<int>(std::clamp(ScreenWidth - left, 0LL, static_cast<long long>(img.width)));
    if (x0 >= x1 || y0 >= y1) return 0;
    kit::Touched(static_cast<int>(top + y0), static_cast<int>(top + y1));
    for (int row = y0; row < y1; ++row) {
        const uint32_t* src = img.pixels.data() + static_cast<size_t>(row) * img.width;
        uint32_t* dst = state.backBuffer.data() + static_cast<long long>(top + row) * ScreenWidth;
        for (int col = x0; col < x1; ++col) {
            uint32_t s = src[col];
            // Without transFlag the image's alpha is ignored and each pixel is copied as opaque.
            uint32_t alpha = transFlag ? s >> 24 : 255;
            if (alpha == 0) continue;
            uint32_t& pixel = dst[left + col];
            if (alpha == 255) {
                pixel = s & 0xffffff;
                continue;
            }
            uint32_t d = pixel, out = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                uint32_t sc = (s >> shift) & 0xff, dc = (d >> shift) & 0xff;
                // Adding 127 rounds to the nearest value: 200 over 100 at alpha 128 gives 38427 /
                // 255 = 150. The result stays within 255, so no channel spills into the next.
                out |= ((sc * alpha + dc * (255 - alpha) + 127) / 255) << shift;
            }
            pixel = out;
        }
    }
    return 0;
}
