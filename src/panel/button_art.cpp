#include "panel/button_art.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace selvix::art {

namespace {

// Geometry at the design size of 50 pixels; pixel (x, y) covers the square
// [x, x+1) x [y, y+1).
constexpr double kRimOuterRadius = 23.5;  // outer edge of the silver rim
constexpr double kRimInnerRadius = 19.5;  // where the rim meets the band
constexpr double kBandInnerRadius = 15.5;  // where the band meets the centre disc
constexpr double kDiscOutlineWidth = 1.0;  // dark line around the centre disc
constexpr double kCornerRadius = 4.0;      // the ground's rounded-off corners
constexpr int kGlyphCell = 2;              // pixels per cell of the digit's glyph
constexpr int kSubsamples = 4;             // anti-aliasing: kSubsamples^2 per pixel

constexpr int kGroundGrey = 16;  // almost black square ground
constexpr int kFaceGrey = 30;    // dark face (the band when unlit)
constexpr int kDiscGrey = 50;    // centre disc, average
constexpr int kDiscShadeSpan = 10;  // the disc is slightly concave: +/- this much
constexpr int kDiscOutlineGrey = 20;
constexpr int kDigitGrey = 255;

// The silver rim: a rounded ring lit from the top-left and from above (x
// right, y down, z towards the viewer), its crest nearer the inner edge.
constexpr double kLight[3] = {-1.0, -1.0, 0.9};
constexpr double kRimAmbient = 60.0;
constexpr double kRimDiffuse = 170.0;
constexpr double kRimGloss = 60.0;
constexpr double kRimShininess = 12.0;
constexpr double kRimCrestPosition = 0.25;  // share of the rim's width outside the crest

// The digits: a small bold bitmap font, 7 x 8 cells.
constexpr int kGlyphWidth = 7;
constexpr int kGlyphHeight = 8;
constexpr std::string_view kGlyphs[4][kGlyphHeight] = {
    {"...##..", "..###..", ".####..", "...##..", "...##..", "...##..", "...##..", ".######"},
    {".#####.", "##...##", ".....##", "....##.", "..###..", ".##....", "##.....", "#######"},
    {".#####.", "##...##", ".....##", "..####.", ".....##", ".....##", "##...##", ".#####."},
    {"....##.", "...###.", "..####.", ".##.##.", "##..##.", "#######", "....##.", "....##."},
};

struct Colour {
  double r, g, b;
};

Colour Grey(double level) {
  const double byte = std::clamp(std::round(level), 0.0, 255.0);
  return {byte, byte, byte};
}

std::uint32_t Packed(Colour c) {
  const auto byte = [](double value) {
    return static_cast<std::uint32_t>(std::clamp(std::round(value), 0.0, 255.0));
  };
  return byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

// One picture's geometry: the design's lengths at its size.
class Geometry {
 public:
  explicit Geometry(int size)
      : size_(size),
        scale_(static_cast<double>(size) / kDesignSize),
        centre_(size / 2.0),
        rimOuter_(kRimOuterRadius * scale_),
        rimInner_(kRimInnerRadius * scale_),
        bandInner_(kBandInnerRadius * scale_),
        outline_(kDiscOutlineWidth * scale_),
        cell_(std::max(1, static_cast<int>(std::lround(kGlyphCell * scale_)))),
        glyphLeft_(static_cast<int>(std::floor(centre_ - kGlyphWidth * cell_ / 2.0))),
        glyphTop_(static_cast<int>(std::floor(centre_ - kGlyphHeight * cell_ / 2.0))) {}

  double Radius(double x, double y) const { return std::hypot(x - centre_, y - centre_); }
  bool InBand(double radius) const { return bandInner_ <= radius && radius < rimInner_; }

  double BandCoverage(int px, int py) const {
    int hits = 0;
    for (int j = 0; j < kSubsamples; ++j) {
      for (int i = 0; i < kSubsamples; ++i) {
        if (InBand(Radius(px + (i + 0.5) / kSubsamples, py + (j + 0.5) / kSubsamples))) ++hits;
      }
    }
    return static_cast<double>(hits) / (kSubsamples * kSubsamples);
  }

  // Outside the circle rounding off the corner nearest to the pixel's
  // centre; the corner pixels themselves always.
  bool Corner(int px, int py) const {
    const int last = size_ - 1;
    if ((px == 0 || px == last) && (py == 0 || py == last)) return true;
    const double radius = kCornerRadius * scale_;
    const double cx = px + 0.5 < centre_ ? radius : size_ - radius;
    const double cy = py + 0.5 < centre_ ? radius : size_ - radius;
    const bool beyondX = px + 0.5 < centre_ ? px + 0.5 < cx : px + 0.5 > cx;
    const bool beyondY = py + 0.5 < centre_ ? py + 0.5 < cy : py + 0.5 > cy;
    return beyondX && beyondY && std::hypot(px + 0.5 - cx, py + 0.5 - cy) > radius;
  }

  Colour Scene(double x, double y, int digit, bool lit) const {
    const double radius = Radius(x, y);
    if (radius >= rimOuter_) return Grey(kGroundGrey);
    if (radius >= rimInner_) return Rim(x, y, radius);
    if (radius >= bandInner_) return lit ? Colour{255, 0, 0} : Grey(kFaceGrey);
    return Disc(x, y, radius, digit);
  }

 private:
  Colour Rim(double x, double y, double radius) const {
    const double crest = rimInner_ + kRimCrestPosition * (rimOuter_ - rimInner_);
    double u = radius >= crest ? (radius - crest) / (rimOuter_ - crest)
                               : -(crest - radius) / (crest - rimInner_);
    u = std::clamp(u, -0.999, 0.999);
    const double normal[3] = {u * (x - centre_) / radius, u * (y - centre_) / radius,
                              std::sqrt(1.0 - u * u)};
    const double lightLength =
        std::sqrt(kLight[0] * kLight[0] + kLight[1] * kLight[1] + kLight[2] * kLight[2]);
    const double light[3] = {kLight[0] / lightLength, kLight[1] / lightLength,
                             kLight[2] / lightLength};
    // Blinn-Phong highlight with the viewer straight above.
    const double halfway[3] = {light[0], light[1], light[2] + 1.0};
    const double halfLength = std::sqrt(halfway[0] * halfway[0] + halfway[1] * halfway[1] +
                                        halfway[2] * halfway[2]);
    double diffuse = 0.0;
    double gloss = 0.0;
    for (int i = 0; i < 3; ++i) {
      diffuse += normal[i] * light[i];
      gloss += normal[i] * halfway[i] / halfLength;
    }
    return Grey(kRimAmbient + kRimDiffuse * std::max(0.0, diffuse) +
                kRimGloss * std::pow(std::max(0.0, gloss), kRimShininess));
  }

  Colour Disc(double x, double y, double radius, int digit) const {
    if (GlyphCovers(x, y, digit)) return Grey(kDigitGrey);
    if (radius >= bandInner_ - outline_) return Grey(kDiscOutlineGrey);
    // Slightly concave: darker at the top-left, lighter at the bottom-right.
    const double alongLight = ((x - centre_) + (y - centre_)) / (2.0 * bandInner_);
    return Grey(kDiscGrey + kDiscShadeSpan * alongLight);
  }

  bool GlyphCovers(double x, double y, int digit) const {
    const int column = static_cast<int>(std::floor((x - glyphLeft_) / cell_));
    const int row = static_cast<int>(std::floor((y - glyphTop_) / cell_));
    if (column < 0 || column >= kGlyphWidth || row < 0 || row >= kGlyphHeight) return false;
    return kGlyphs[digit - 1][row][static_cast<std::size_t>(column)] == '#';
  }

  int size_;
  double scale_;
  double centre_;
  double rimOuter_, rimInner_, bandInner_, outline_;
  int cell_;
  int glyphLeft_, glyphTop_;
};

}  // namespace

std::vector<std::uint32_t> DrawInputButton(int input, bool lit, int size) {
  const int digit = std::clamp(input, 1, 4);
  size = std::max(size, 1);
  const Geometry geometry(size);
  std::vector<std::uint32_t> pixels;
  pixels.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      if (geometry.Corner(px, py)) {
        pixels.push_back(kTransparentKey);
        continue;
      }
      if (lit && geometry.BandCoverage(px, py) >= 0.5) {
        pixels.push_back(kLitRed);
        continue;
      }
      Colour total = {0, 0, 0};
      for (int j = 0; j < kSubsamples; ++j) {
        for (int i = 0; i < kSubsamples; ++i) {
          const Colour sample = geometry.Scene(px + (i + 0.5) / kSubsamples,
                                               py + (j + 0.5) / kSubsamples, digit, lit);
          total.r += sample.r;
          total.g += sample.g;
          total.b += sample.b;
        }
      }
      constexpr double kSamples = kSubsamples * kSubsamples;
      pixels.push_back(Packed({total.r / kSamples, total.g / kSamples, total.b / kSamples}));
    }
  }
  return pixels;
}

bool IsBandPixel(int x, int y, int size) { return Geometry(size).BandCoverage(x, y) >= 0.5; }

bool IsCornerPixel(int x, int y, int size) { return Geometry(size).Corner(x, y); }

}  // namespace selvix::art
