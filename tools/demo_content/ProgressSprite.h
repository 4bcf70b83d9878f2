#pragma once
// The demo's loading and saving indicator, "progress.s16": image 0 is the
// panel shown while a world loads, installs or saves, with a sunken groove
// the bar fills; image 1 the bar of loading and installing (green), image 2
// the bar of saving (amber). The catalogue's "progress_indicators" places
// the panel and the bar with the numbers below.
#include <string>
#include <vector>

#include "tools/demo_content/SpriteBytes.h"

namespace demo_content {

constexpr int kProgressPanelWidth = 240;
constexpr int kProgressPanelHeight = 40;
constexpr int kProgressBarWidth = 200;
constexpr int kProgressBarHeight = 12;
// The groove's (and so the bar's) place on the panel.
constexpr int kProgressBarX = (kProgressPanelWidth - kProgressBarWidth) / 2;
constexpr int kProgressBarY = (kProgressPanelHeight - kProgressBarHeight) / 2;

inline Image DrawProgressPanel() {
    return Draw(kProgressPanelWidth, kProgressPanelHeight, [](int x, int y) -> std::uint16_t {
        const bool edge = x < 2 || y < 2 || x >= kProgressPanelWidth - 2 || y >= kProgressPanelHeight - 2;
        if (edge)
            return Rgb(200, 190, 150);
        const int gx = x - kProgressBarX, gy = y - kProgressBarY;
        const bool groove = gx >= -1 && gy >= -1 && gx <= kProgressBarWidth && gy <= kProgressBarHeight;
        if (groove)
            return gx < 0 || gy < 0 ? Rgb(20, 20, 30) : Rgb(45, 45, 60);
        return Rgb(70 - y, 80 - y, 120 - y);
    });
}

// The bar lighter along its top, like a tube.
inline Image DrawProgressBar(int red, int green, int blue) {
    return Draw(kProgressBarWidth, kProgressBarHeight, [=](int, int y) -> std::uint16_t {
        const int light = (kProgressBarHeight / 2 - y) * 8;
        return Rgb(red + light, green + light, blue + light);
    });
}

inline std::vector<Image> ProgressImages() {
    return {DrawProgressPanel(), DrawProgressBar(60, 190, 70), DrawProgressBar(230, 160, 40)};
}

inline std::string MakeProgressSprite() { return MakeS16(ProgressImages()); }

}  // namespace demo_content
