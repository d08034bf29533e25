// The frame copy on the render thread: one surface frame into the phone's 512 x 1024
// staging image, scaled from a 1024 x 1024 frame (the bilinear path) or row by row
// from a 512 x 1024 one, against a plain memcpy of the staging image's bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "ormel-rt/surface/frame_copy.h"

namespace {

using ormel::u32;
using ormel::u8;

constexpr u32 kStride = 1024 * 4; // a frame's row, whatever its content width
constexpr u32 kPitch = 512 * 4;
constexpr std::size_t kStagingBytes = std::size_t{kPitch} * 1024;

std::vector<u8> frame() {
    std::vector<u8> f(std::size_t{kStride} * 1024);
    for (std::size_t i = 0; i < f.size(); ++i)
        f[i] = static_cast<u8>(i * 2654435761u >> 24);
    return f;
}

void copy_frame(benchmark::State& state, u32 source_width) {
    const std::vector<u8> source = frame();
    std::vector<u8> staging(kStagingBytes);
    for (auto _ : state) {
        ormel::copy_surface_pixels(source.data(), source.size(), source_width, 1024, kStride, staging.data(), 512, 1024,
                                   kPitch);
        benchmark::DoNotOptimize(staging.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kStagingBytes));
}

void BM_FrameCopyBilinearFrom1024(benchmark::State& state) { copy_frame(state, 1024); }
void BM_FrameCopyRows512(benchmark::State& state) { copy_frame(state, 512); }

void BM_MemcpyOfAStagingImage(benchmark::State& state) {
    const std::vector<u8> source = frame();
    std::vector<u8> staging(kStagingBytes);
    for (auto _ : state) {
        std::memcpy(staging.data(), source.data(), kStagingBytes);
        benchmark::DoNotOptimize(staging.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kStagingBytes));
}

BENCHMARK(BM_FrameCopyBilinearFrom1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameCopyRows512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyOfAStagingImage)->Unit(benchmark::kMillisecond);

} // namespace
