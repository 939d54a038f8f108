#include "panel/button_art.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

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
// The highlight's sharpness: gloss to the power 12.
double Shine(double gloss) {
  const double squared = gloss * gloss;
  const double fourth = squared * squared;
  return fourth * fourth * fourth;
}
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

// The nearest whole number of a level 0-255 or beyond. Plain arithmetic
// rather than the C library's rounding, distance and power calls: with the
// 32-bit MinGW runtime those cost a hundred times more, and a picture at 300 %
// takes a million samples.
double Rounded(double value) { return std::floor(value + 0.5); }

double Distance(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

Colour Grey(double level) {
  const double byte = std::clamp(Rounded(level), 0.0, 255.0);
  return {byte, byte, byte};
}

std::uint32_t Packed(Colour c) {
  const auto byte = [](double value) {
    return static_cast<std::uint32_t>(std::clamp(Rounded(value), 0.0, 255.0));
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
        cell_(std::max(1, static_cast<int>(Rounded(kGlyphCell * scale_)))),
        glyphLeft_(static_cast<int>(std::floor(centre_ - kGlyphWidth * cell_ / 2.0))),
        glyphTop_(static_cast<int>(std::floor(centre_ - kGlyphHeight * cell_ / 2.0))) {}

  double Radius(double x, double y) const { return Distance(x - centre_, y - centre_); }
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
    return beyondX && beyondY && Distance(px + 0.5 - cx, py + 0.5 - cy) > radius;
  }

  // The nearest and the farthest distance of the pixel's square from the
  // centre.
  std::pair<double, double> RadiusRange(int px, int py) const {
    const auto nearest = [](double low, double centre) {
      return std::clamp(centre, low, low + 1.0) - centre;
    };
    const auto farthest = [](double low, double centre) {
      return std::max(std::abs(low - centre), std::abs(low + 1.0 - centre));
    };
    return {Distance(nearest(px, centre_), nearest(py, centre_)),
            Distance(farthest(px, centre_), farthest(py, centre_))};
  }

  bool TouchesBand(int px, int py) const {
    const auto [nearest, farthest] = RadiusRange(px, py);
    return nearest < rimInner_ && farthest > bandInner_;
  }

  // Wholly inside the centre disc, within its outline: where the digit lies.
  bool InsideDisc(int px, int py) const {
    return RadiusRange(px, py).second < bandInner_ - outline_;
  }

  // The pixel of the blank face, unlit or lit.
  std::uint32_t Pixel(int px, int py, bool lit) const {
    const auto [nearest, farthest] = RadiusRange(px, py);
    // The rim's shading is curved; everywhere else away from an edge the
    // colour is even or changes evenly, so the centre gives the average.
    bool uniform = !(nearest < rimOuter_ && farthest > rimInner_);
    for (const double boundary : {bandInner_, bandInner_ - outline_}) {
      uniform = uniform && !(nearest < boundary && boundary < farthest);
    }
    if (uniform) return Packed(Scene(px + 0.5, py + 0.5, lit));
    Colour total = {0, 0, 0};
    for (int j = 0; j < kSubsamples; ++j) {
      for (int i = 0; i < kSubsamples; ++i) {
        const Colour sample =
            Scene(px + (i + 0.5) / kSubsamples, py + (j + 0.5) / kSubsamples, lit);
        total.r += sample.r;
        total.g += sample.g;
        total.b += sample.b;
      }
    }
    constexpr double kSamples = kSubsamples * kSubsamples;
    return Packed({total.r / kSamples, total.g / kSamples, total.b / kSamples});
  }

  bool GlyphCovers(double x, double y, int digit) const {
    const int column = static_cast<int>(std::floor((x - glyphLeft_) / cell_));
    const int row = static_cast<int>(std::floor((y - glyphTop_) / cell_));
    if (column < 0 || column >= kGlyphWidth || row < 0 || row >= kGlyphHeight) return false;
    return kGlyphs[digit - 1][row][static_cast<std::size_t>(column)] == '#';
  }

 private:
  Colour Scene(double x, double y, bool lit) const {
    const double radius = Radius(x, y);
    if (radius >= rimOuter_) return Grey(kGroundGrey);
    if (radius >= rimInner_) return Rim(x, y, radius);
    if (radius >= bandInner_) return lit ? Colour{255, 0, 0} : Grey(kFaceGrey);
    return Disc(x, y, radius);
  }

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
                kRimGloss * Shine(std::max(0.0, gloss)));
  }

  Colour Disc(double x, double y, double radius) const {
    if (radius >= bandInner_ - outline_) return Grey(kDiscOutlineGrey);
    // Slightly concave: darker at the top-left, lighter at the bottom-right.
    const double alongLight = ((x - centre_) + (y - centre_)) / (2.0 * bandInner_);
    return Grey(kDiscGrey + kDiscShadeSpan * alongLight);
  }

  int size_;
  double scale_;
  double centre_;
  double rimOuter_, rimInner_, bandInner_, outline_;
  int cell_;
  int glyphLeft_, glyphTop_;
};

}  // namespace

// The blank face (no digit) is drawn once, unlit, then the band again for the
// lit face; each digit is laid over a copy of both. A pixel that no edge of
// the rings crosses, off the rim, is taken at its centre, any other as the
// average of kSubsamples^2 samples.
InputButtonPictures DrawInputButtons(int size) {
  size = std::max(size, 1);
  const Geometry geometry(size);
  const auto count = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
  std::vector<std::uint32_t> unlit(count);
  std::vector<std::uint32_t> lit(count);
  std::vector<bool> glyphPixel(count);
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      const std::size_t at = static_cast<std::size_t>(py) * static_cast<std::size_t>(size) +
                             static_cast<std::size_t>(px);
      if (geometry.Corner(px, py)) {
        unlit[at] = lit[at] = kTransparentKey;
        continue;
      }
      unlit[at] = geometry.Pixel(px, py, false);
      lit[at] = !geometry.TouchesBand(px, py)       ? unlit[at]
                : geometry.BandCoverage(px, py) >= 0.5 ? kLitRed
                                                       : geometry.Pixel(px, py, true);
      glyphPixel[at] = geometry.InsideDisc(px, py);
    }
  }
  InputButtonPictures pictures;
  for (int digit = 1; digit <= 4; ++digit) {
    auto& digitUnlit = pictures.unlit[static_cast<std::size_t>(digit - 1)];
    auto& digitLit = pictures.lit[static_cast<std::size_t>(digit - 1)];
    digitUnlit = unlit;
    digitLit = lit;
    for (int py = 0; py < size; ++py) {
      for (int px = 0; px < size; ++px) {
        const std::size_t at = static_cast<std::size_t>(py) * static_cast<std::size_t>(size) +
                               static_cast<std::size_t>(px);
        if (glyphPixel[at] && geometry.GlyphCovers(px + 0.5, py + 0.5, digit)) {
          digitUnlit[at] = digitLit[at] = Packed(Grey(kDigitGrey));
        }
      }
    }
  }
  return pictures;
}

bool IsBandPixel(int x, int y, int size) { return Geometry(size).BandCoverage(x, y) >= 0.5; }

bool IsCornerPixel(int x, int y, int size) { return Geometry(size).Corner(x, y); }

}  // namespace selvix::art
