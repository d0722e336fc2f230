// Pictures scaled to fit.
#include "raster/fit.h"

#include <algorithm>
#include <cmath>

namespace Raster {

QSize Image_Size(int width, int height, double ratio) {
    // A ratio that fits the picture to a target exactly may be a hair too large.
    const auto side = [ratio](int logical) {
        return std::max(static_cast<int>(std::ceil(std::max(logical, 1) * ratio - 1e-6)), 1);
    };
    return QSize(side(width), side(height));
}

namespace {

double Fit_Ratio(QSize scene, QSize target) {
    const double ratio = std::min(static_cast<double>(target.width()) / std::max(scene.width(), 1),
                                  static_cast<double>(target.height()) / std::max(scene.height(), 1));
    return std::clamp(ratio, 1.0 / 64, 8.0);
}

}  // namespace

Fitting Fit_Into(QSize scene, QSize target) {
    Fitting fitting{Fit_Ratio(scene, target), {}};
    const QSize image = Image_Size(scene.width(), scene.height(), fitting.Ratio);
    fitting.Image = QRect(QPoint((target.width() - image.width()) / 2, (target.height() - image.height()) / 2),
                          image);
    return fitting;
}

QSize Shaped_Scene(QSize scene, QSize target) {
    const double ratio = Fit_Ratio(scene, target);
    // Rounded down, so the image never outgrows target; the side that fits stays.
    const auto side = [ratio](int logical, int image) {
        const double grown = std::floor(std::max(image, 1) / ratio + 1e-6);
        return std::max(logical, static_cast<int>(std::min(grown, 1e6)));
    };
    return QSize(side(scene.width(), target.width()), side(scene.height(), target.height()));
}

}  // namespace Raster
