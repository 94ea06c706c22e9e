// SPDX-License-Identifier: MIT
// Drawing in a turned frame: parts are laid out in the figure's own frame
// (s to its right, t ahead) and shaded in the picture's frame, so the light
// stays upper-left whichever way the figure is turned.
#pragma once

#include "tools/pictures/Canvas.h"
#include "tools/pictures/Noise.h"

namespace pictures {

class Figure {
public:
    // angle: clockwise from up, in radians; size: pixels per unit of the
    // figure's own frame.
    Figure(Canvas& canvas, Vec centre, float angle, float size = 1)
        : canvas_(canvas), origin_(centre), size_(size)
    {
        ahead_ = {std::sin(angle), -std::cos(angle)};
        right_ = {std::cos(angle), std::sin(angle)};
    }

    Vec Local(Vec p) const
    {
        Vec d = p - origin_;
        return {dot(d, right_) / size_, dot(d, ahead_) / size_};
    }

    Normal World(float ns, float nt, float nz) const
    {
        return normalised(ns * right_.x + nt * ahead_.x, ns * right_.y + nt * ahead_.y, nz);
    }

    // A rounded part: an ellipse bulging towards the viewer.
    void Dome(Vec c, float rs, float rt, Rgba base, float shine = 0, float texture = 0)
    {
        canvas_.Fill([=, this](Vec p) { return sd_ellipse(Local(p), c, rs, rt) * size_; },
            [=, this](Vec p) {
                Vec l = Local(p);
                float x = (l.x - c.x) / rs, y = (l.y - c.y) / rt;
                float z2 = 1 - x * x - y * y;
                float z = z2 > 0 ? std::sqrt(z2) : 0;
                Rgba b = base;
                if (texture > 0)
                    b = scale(b, 1 - texture * (fbm(p, 2, 32, 3, 2) - 0.5f));
                return lit(b, World(x, y, z + 0.2f), shine);
            });
    }

    // A limb or a rod: a capsule shaded as a cylinder.
    void Limb(Vec a, Vec b, float w, Rgba base, float shine = 0)
    {
        canvas_.Fill([=, this](Vec p) { return sd_segment(Local(p), a, b, w) * size_; },
            [=, this](Vec p) {
                Vec l = Local(p);
                Vec ab = b - a;
                float bb = dot(ab, ab);
                float h = bb > 0 ? clamp01(dot(l - a, ab) / bb) : 0;
                Vec v = (l - (a + ab * h)) * (1 / w);
                float z2 = 1 - dot(v, v);
                return lit(base, World(v.x, v.y, (z2 > 0 ? std::sqrt(z2) : 0) + 0.2f), shine);
            });
    }

    // A flat part with a ridge along a..b (a blade): each side tilts away.
    void Blade(const std::vector<Vec>& outline, Vec a, Vec b, Rgba base, float shine)
    {
        canvas_.Fill([=, this](Vec p) { return sd_polygon(Local(p), outline) * size_; },
            [=, this](Vec p) {
                Vec l = Local(p);
                Vec ab = b - a;
                Vec across = Vec {-ab.y, ab.x} * (1 / length(ab));
                float side = dot(l - a, across) >= 0 ? 0.55f : -0.55f;
                return lit(base, World(across.x * side, across.y * side, 1), shine);
            });
    }

    void Spot(Vec c, float r, Rgba colour)
    {
        canvas_.Fill([=, this](Vec p) { return sd_circle(Local(p), c, r) * size_; }, colour);
    }

    // Any shape of the figure's frame, in one colour.
    void Shape(const std::function<float(Vec)>& local_sdf, const Shader& shader)
    {
        canvas_.Fill([=, this](Vec p) { return local_sdf(Local(p)) * size_; },
            [=, this](Vec p) { return shader(Local(p)); });
    }

private:
    Canvas& canvas_;
    Vec origin_;
    float size_;
    Vec ahead_, right_;
};

} // namespace pictures
