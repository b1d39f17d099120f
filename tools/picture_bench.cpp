// quorvelt-picture-bench: how long reading and converting the five embedded pictures onto a
// 32-bit (blue, green, red, pad) screen takes, in processor time. Prints the median of several
// runs per picture and their sum, then one JSON line.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "platform/core/error.h"
#include "runtime/runtime_heaps.h"
#include "video/png_decoder.h"
#include "video/screen.h"
#include "video/sprite_picture.h"
#include "video/sprite_pixel_copy.h"

namespace {

struct Asset {
    const char* name;
    const unsigned char* data;
    std::int32_t flags;  // as the demo catches it
};

// Processor time of this thread: the machine is shared, so wall time would count others' work.
double CpuMilliseconds() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One catch as the demo makes it (no length known): read, convert into a surface of the picture's size, give
// the block back. Milliseconds of processor time.
double Catch(const Asset& asset, std::vector<std::uint8_t>& surface) {
    const double start = CpuMilliseconds();
    SpritePicture picture = ReadSpritePicture(asset.data, asset.flags);
    if (!picture) {
        std::fprintf(stderr, "picture-bench: %s: %s\n", asset.name, platform::LastError());
        std::exit(1);
    }
    std::size_t pitch = static_cast<std::size_t>(picture.width) * 4;
    surface.resize(pitch * static_cast<std::size_t>(picture.height));
    CopySpritePixels(picture, surface.data(), static_cast<std::int32_t>(pitch), asset.flags);
    FreeSpritePicture(picture);
    return CpuMilliseconds() - start;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::atoi(argv[1]) : 15;
    if (runs < 1) runs = 1;
    StartRuntimeHeaps();
    UsePNGImageDecoder();
    ScreenDepth = 32;
    ScreenPixelFormat = kFormatBGRX32;
    const Asset assets[] = {
        {"logo", LogoImage, 0},       {"background", BackgroundImage, 0}, {"stage1", StagePicture1, 4},
        {"stage2", StagePicture2, 4}, {"stage3", StagePicture3, 4},
    };
    std::vector<std::uint8_t> surface;
    std::vector<std::vector<double>> times(std::size(assets));
    std::vector<double> totals;
    for (int run = 0; run < runs; ++run) {
        double total = 0;
        for (std::size_t i = 0; i < std::size(assets); ++i) {
            double ms = Catch(assets[i], surface);
            times[i].push_back(ms);
            total += ms;
        }
        totals.push_back(total);
    }
    std::printf("%-12s %10s\n", "picture", "median ms of CPU");
    std::string json =
        "{\"bench\":\"pictures\",\"screen_format\":7,\"runs\":" + std::to_string(runs) + ",\"median_ms\":{";
    for (std::size_t i = 0; i < std::size(assets); ++i) {
        double m = Median(times[i]);
        std::printf("%-12s %10.3f\n", assets[i].name, m);
        char item[64];
        std::snprintf(item, sizeof item, "\"%s\":%.3f,", assets[i].name, m);
        json += item;
    }
    double total = Median(totals);
    std::printf("%-12s %10.3f\n", "all five", total);
    char item[64];
    std::snprintf(item, sizeof item, "\"total\":%.3f}}", total);
    std::printf("%s%s\n", json.c_str(), item);
    EndRuntimeHeaps();
    return 0;
}
