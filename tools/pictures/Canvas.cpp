// SPDX-License-Identifier: MIT
#include "tools/pictures/Canvas.h"

namespace pictures {

// Draws small pictures in floating-point RGBA with straight alpha. The sd_ functions give signed
// distances, negative inside a shape, and Fill turns these into soft-edged coverage, asks a shader
// for the colour and passes both to Blend, the compositing step that Draw, Outline and DropShadow
// also rely on. Outline, DropShadow and Shadowed then rework the finished pixels in place, so the
// order in which they are called changes the result. The lighting functions at the end work on
// surface normals and plain colours, and touch no canvas.
Rgba mix(Rgba a, Rgba b, float t)
{
    return {mixf(a.r, b.r, t), mixf(a.g, b.g, t), mixf(a.b, b.b, t), mixf(a.a, b.a, t)};
}

Rgba scale(Rgba c, float k)
{
    return {c.r * k, c.g * k, c.b * k, c.a};
}

Rgba with_alpha(Rgba c, float a)
{
    return {c.r, c.g, c.b, a};
}

float luminance(Rgba c)
{
    // The weights add up to 1, so a grey keeps its own value.
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

float sd_circle(Vec p, Vec c, float r)
{
    return length(p - c) - r;
}

float sd_ellipse(Vec p, Vec c, float rx, float ry)
{
    // A first-order estimate; exact enough for the small radii drawn here.
    Vec q = p - c;
    float k0 = length({q.x / rx, q.y / ry});
    float k1 = length({q.x / (rx * rx), q.y / (ry * ry)});
    // At the centre k1 is 0 and the division below would fail; the shorter radius is the distance
    // to the nearest edge there.
    if (k1 < 1e-6f)
        return -std::min(rx, ry);
    return k0 * (k0 - 1) / k1;
}

float sd_box(Vec p, Vec lo, Vec hi, float round)
{
    Vec c = (lo + hi) * 0.5f;
    Vec h = (hi - lo) * 0.5f;
    // The box is shrunk by the rounding here and grown back by the final subtraction, so lo and hi
    // stay the outer edges.
    Vec q = {std::fabs(p.x - c.x) - h.x + round, std::fabs(p.y - c.y) - h.y + round};
    Vec outside = {std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
    return length(outside) + std::min(std::max(q.x, q.y), 0.0f) - round;
}

float sd_segment(Vec p, Vec a, Vec b, float half_width)
{
    Vec pa = p - a, ba = b - a;
    float bb = dot(ba, ba);
    // The nearest point is held between the two ends, which gives round caps. When a equals b, the
    // shape is a disc around a.
    float h = bb > 0 ? clamp01(dot(pa, ba) / bb) : 0;
    return length(pa - ba * h) - half_width;
}

// Needs at least one point, and neighbouring points must differ, since the squared edge length is
// a divisor. The last point joins the first, and either winding works.
float sd_polygon(Vec p, const std::vector<Vec>& v)
{
    float d = dot(p - v[0], p - v[0]);
    float s = 1;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, i++) {
        Vec e = v[j] - v[i];
        Vec w = p - v[i];
        Vec b = w - e * clamp01(dot(w, e) / dot(e, e));
        d = std::min(d, dot(b, b));
        bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        // Flips the sign for an edge that a sideways ray from p crosses; an odd number of
        // crossings leaves it negative, meaning inside.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3))
            s = -s;
    }
    return s * std::sqrt(d);
}

Canvas::Canvas(int width, int height, Rgba fill)
    : width_(width), height_(height), pixels_(size_t(width) * height, fill)
{
}

void Canvas::Blend(int x, int y, Rgba c, float coverage)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    float sa = clamp01(c.a * coverage);
    if (sa <= 0)
        return;
    Rgba& d = At(x, y);
    float oa = sa + d.a * (1 - sa);
    if (oa <= 0) {
        d = {0, 0, 0, 0};
        return;
    }
    // Colours are not premultiplied, hence the division by the new alpha. Half-opaque paint on a
    // half-opaque pixel gives oa = 0.75, so the paint weighs 2/3 and the old colour 1/3. Alpha is
    // stored last because these lines still need the old one.
    d.r = (c.r * sa + d.r * d.a * (1 - sa)) / oa;
    d.g = (c.g * sa + d.g * d.a * (1 - sa)) / oa;
    d.b = (c.b * sa + d.b * d.a * (1 - sa)) / oa;
    d.a = oa;
}

// x1 and y1 are exclusive. The box has to leave room for the soft edge, which reaches half a pixel
// beyond the shape.
void Canvas::Fill(const Sdf& sdf, const Shader& shader, int x0, int y0, int x1, int y1)
{
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width_);
    y1 = std::min(y1, height_);
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            Vec p = {x + 0.5f, y + 0.5f};
            // Distances are in pixels from the pixel's centre: -0.5 or less covers it fully, 0
            // covers half, 0.5 or more nothing.
            float coverage = clamp01(0.5f - sdf(p));
            if (coverage > 0)
                Blend(x, y, shader(p), coverage);
        }
}

// Replaces colour and alpha outright, without blending.
void Canvas::Paint(const Shader& shader)
{
    for (int y = 0; y < height_; y++)
        for (int x = 0; x < width_; x++)
            At(x, y) = shader({x + 0.5f, y + 0.5f});
}

void Canvas::Draw(const Canvas& other, int x, int y)
{
    for (int j = 0; j < other.height_; j++)
        for (int i = 0; i < other.width_; i++)
            Blend(x + i, y + j, other.At(i, j));
}

void Canvas::Outline(Rgba colour, float threshold)
{
    // Neighbours are read from the untouched pixels_ while results go to this copy; otherwise the
    // rim would feed on itself and spread.
    std::vector<Rgba> out = pixels_;
    auto alpha = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_)
            return 0.0f;
        return At(x, y).a;
    };
    for (int y = 0; y < height_; y++)
        for (int x = 0; x < width_; x++) {
            if (alpha(x, y) >= threshold)
                continue;
            float side
                = std::max({alpha(x - 1, y), alpha(x + 1, y), alpha(x, y - 1), alpha(x, y + 1)});
            float corner = std::max({alpha(x - 1, y - 1), alpha(x + 1, y - 1), alpha(x - 1, y + 1),
                alpha(x + 1, y + 1)});
            float a = std::max(side, corner * 0.45f);
            if (a <= 0)
                continue;
            Rgba under = out[size_t(y) * width_ + x];
            // An opaque side neighbour gives a full rim, an opaque diagonal one only 0.45 * 1.4 =
            // 0.63, which softens the corners.
            Rgba rim = with_alpha(colour, colour.a * clamp01(a * 1.4f));
            // rim goes under what is already there
            Canvas one(1, 1, rim);
            one.Blend(0, 0, under);
            out[size_t(y) * width_ + x] = one.At(0, 0);
        }
    pixels_ = out;
}

// The canvas does not grow, so a shadow falling past its edge is cut off.
void Canvas::DropShadow(Vec offset, float radius, Rgba colour)
{
    std::vector<float> a(pixels_.size(), 0), b(pixels_.size(), 0);
    int ox = int(std::lround(offset.x)), oy = int(std::lround(offset.y));
    for (int y = 0; y < height_; y++)
        for (int x = 0; x < width_; x++) {
            int sx = x - ox, sy = y - oy;
            if (sx >= 0 && sy >= 0 && sx < width_ && sy < height_)
                a[size_t(y) * width_ + x] = At(sx, sy).a;
        }
    // The blur window is 2r + 1 pixels wide: a radius of 2.7 gives 5, and anything below 2 gives
    // 3.
    int r = std::max(1, int(radius));
    // Two box passes each way approximate a gaussian.
    for (int pass = 0; pass < 2; pass++) {
        for (int y = 0; y < height_; y++)
            for (int x = 0; x < width_; x++) {
                float s = 0;
                for (int k = -r; k <= r; k++) {
                    int xx = std::clamp(x + k, 0, width_ - 1);
                    s += a[size_t(y) * width_ + xx];
                }
                b[size_t(y) * width_ + x] = s / (2 * r + 1);
            }
        for (int y = 0; y < height_; y++)
            for (int x = 0; x < width_; x++) {
                float s = 0;
                for (int k = -r; k <= r; k++) {
                    int yy = std::clamp(y + k, 0, height_ - 1);
                    s += b[size_t(yy) * width_ + x];
                }
                a[size_t(y) * width_ + x] = s / (2 * r + 1);
            }
    }
    Canvas under(width_, height_);
    for (int y = 0; y < height_; y++)
        for (int x = 0; x < width_; x++)
            under.At(x, y) = with_alpha(colour, colour.a * a[size_t(y) * width_ + x]);
    // The shadow must be laid down first, so that the picture covers it.
    under.Draw(*this, 0, 0);
    pixels_ = under.pixels_;
}

void Canvas::Shadowed()
{
    for (Rgba& c : pixels_) {
        float l = luminance(c);
        Rgba grey = {l, l, l, c.a};
        Rgba d = scale(mix(c, grey, 0.7f), 0.40f);
        // Tints the darkened colour towards blue: white comes out as about (0.32, 0.37, 0.49).
        // Alpha stays, so the outline of the picture is unchanged.
        c = {d.r * 0.8f, d.g * 0.93f, std::min(1.0f, d.b * 1.15f + 0.03f), c.a};
    }
}

Normal normalised(float x, float y, float z)
{
    float l = std::sqrt(x * x + y * y + z * z);
    if (l <= 0)
        return {0, 0, 1};
    return {x / l, y / l, z / l};
}

namespace {
const Normal kLight = normalised(-0.55f, -0.75f, 0.95f);
// Halfway between the light and the viewer at (0, 0, 1). It relies on kLight having unit length
// and being defined first.
const Normal kHalf = normalised(kLight.x, kLight.y, kLight.z + 1);
constexpr float kAmbient = 0.38f;
constexpr float kDiffuse = 0.72f;
} // namespace

float lighting(Normal n)
{
    float d = std::max(0.0f, n.x * kLight.x + n.y * kLight.y + n.z * kLight.z);
    // Divided by the value for a flat, viewer-facing surface, so that one keeps its base colour;
    // slopes range from about 0.42 to 1.23.
    return (kAmbient + kDiffuse * d) / (kAmbient + kDiffuse * kLight.z);
}

Normal dome_normal(Vec p, Vec c, float rx, float ry)
{
    float x = (p.x - c.x) / rx, y = (p.y - c.y) / ry;
    float z2 = 1 - x * x - y * y;
    float z = z2 > 0 ? std::sqrt(z2) : 0;
    // The extra 0.15 tilts normals at and beyond the rim slightly towards the viewer, and keeps
    // the length above zero.
    return normalised(x, y, z + 0.15f);
}

Rgba lit(Rgba base, Normal n, float shininess)
{
    Rgba c = scale(base, lighting(n));
    if (shininess > 0) {
        float h = std::max(0.0f, n.x * kHalf.x + n.y * kHalf.y + n.z * kHalf.z);
        // shininess is the exponent; dull surfaces also reflect less
        float s = std::pow(h, shininess) * 0.6f * shininess / (shininess + 20);
        c = {c.r + s, c.g + s, c.b + s, c.a};
    }
    // Both the lighting factor and the added white highlight can push a channel past 1.
    return {clamp01(c.r), clamp01(c.g), clamp01(c.b), c.a};
}

} // namespace pictures
