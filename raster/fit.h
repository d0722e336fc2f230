// Pictures scaled to fit: image sizes and the scale and place of a fitted picture.
#pragma once

#include <QRect>
#include <QSize>

namespace Raster {

// The image size of a picture of width x height logical pixels at ratio.
QSize Image_Size(int width, int height, double ratio);

// A picture of scene size (logical pixels) fitted whole into target (image
// pixels): its image pixels per logical pixel, and its image centred in target.
struct Fitting {
    double Ratio = 1;
    QRect Image;
};
Fitting Fit_Into(QSize scene, QSize target);

// The scene grown along one side to target's shape, at the scale Fit_Into gives
// the scene: fitted into target it fills it, with no bars. A scene of target's
// shape (1920x1080 on a 16:9 screen) stays as it is.
QSize Shaped_Scene(QSize scene, QSize target);

}  // namespace Raster
