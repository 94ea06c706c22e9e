// SPDX-License-Identifier: MIT
// A small software painter for the picture set.
//
// Every shape is a signed distance function (negative inside, in pixels) and
// every fill asks a shader for the colour at each pixel it touches. Coverage
// comes from the distance, so edges are anti-aliased without supersampling,
// and shapes can be transformed (rotated creatures) without resampling.
// Colours are straight (not premultiplied) RGBA floats in 0..1; they become
// bytes only when a picture is written.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace pictures {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};

// "#rrggbb" style colours keep the palette readable.
constexpr Rgba hex(uint32_t rgb, float a = 1)
{
    return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, a};
}

inline float clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}
inline float mixf(float a, float b, float t)
{
    return a + (b - a) * t;
}
inline float smooth(float e0, float e1, float x)
{
    float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

Rgba mix(Rgba a, Rgba b, float t);
Rgba scale(Rgba c, float k); // brightness, alpha kept
Rgba with_alpha(Rgba c, float a);
float luminance(Rgba c);

struct Vec {
    float x = 0, y = 0;
};
inline Vec operator+(Vec a, Vec b)
{
    return {a.x + b.x, a.y + b.y};
}
inline Vec operator-(Vec a, Vec b)
{
    return {a.x - b.x, a.y - b.y};
}
inline Vec operator*(Vec a, float k)
{
    return {a.x * k, a.y * k};
}
inline float dot(Vec a, Vec b)
{
    return a.x * b.x + a.y * b.y;
}
inline float length(Vec a)
{
    return std::sqrt(dot(a, a));
}

// Distance functions, all in pixels.
float sd_circle(Vec p, Vec c, float r);
float sd_ellipse(Vec p, Vec c, float rx, float ry);
float sd_box(Vec p, Vec lo, Vec hi, float round = 0);
float sd_segment(Vec p, Vec a, Vec b, float half_width);
float sd_polygon(Vec p, const std::vector<Vec>& v);

using Sdf = std::function<float(Vec)>;
using Shader = std::function<Rgba(Vec)>;

class Canvas {
public:
    Canvas(int width, int height, Rgba fill = {0, 0, 0, 0});

    int Width() const { return width_; }
    int Height() const { return height_; }
    Rgba& At(int x, int y) { return pixels_[size_t(y) * width_ + x]; }
    const Rgba& At(int x, int y) const { return pixels_[size_t(y) * width_ + x]; }

    // Source-over blend of c, weighted by coverage.
    void Blend(int x, int y, Rgba c, float coverage = 1);

    // Paints every pixel whose centre lies inside sdf (with an anti-aliased
    // rim), searching only the box [x0, x1) × [y0, y1).
    void Fill(const Sdf& sdf, const Shader& shader, int x0, int y0, int x1, int y1);
    void Fill(const Sdf& sdf, const Shader& shader) { Fill(sdf, shader, 0, 0, width_, height_); }
    void Fill(const Sdf& sdf, Rgba c)
    {
        Fill(sdf, [c](Vec) { return c; });
    }

    // Runs shader over every pixel, replacing it.
    void Paint(const Shader& shader);

    // Draws other with its top-left corner at (x, y).
    void Draw(const Canvas& other, int x, int y);

    // A dark rim one pixel wide around everything that is drawn, so figures
    // read against any ground.
    void Outline(Rgba colour, float threshold = 0.35f);

    // A soft blurred copy of the alpha, tinted, placed under the picture.
    void DropShadow(Vec offset, float radius, Rgba colour);

    // Remembered ground: darker, cooler, less saturated.
    void Shadowed();

private:
    int width_, height_;
    std::vector<Rgba> pixels_;
};

// One light for every picture: from the upper left, somewhat above.
struct Normal {
    float x, y, z;
};
Normal normalised(float x, float y, float z);
// Diffuse light for a surface normal; 1 on a flat surface facing the viewer.
float lighting(Normal n);
// The normal of a dome (an ellipsoid cap) over centre c, seen at p.
Normal dome_normal(Vec p, Vec c, float rx, float ry);
// base under the light, with a highlight when shininess (an exponent) is set.
Rgba lit(Rgba base, Normal n, float shininess = 0);

} // namespace pictures
