// Boxes that the later boxes of a chart hide. A chart of many thousand
// categories draws most of its bars on top of one another, and a vector
// picture would keep every one. Bars are whole-pixel rectangles in opaque
// colours, so a bar that the bars drawn after it cover entirely, with all
// that it draws (its 3-D faces), changes no pixel of the picture at any
// whole scale, and can be left out.
//
// The caller visits its boxes in reverse drawing order: Hidden tells whether
// the area a box draws on lies within the boxes visited before it (drawn
// after it), then adds the box itself to the covered area.
#ifndef ZAV_GSW_COVER_H
#define ZAV_GSW_COVER_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gsw {

// A box in whole pixels: [x0, x1) x [y0, y1).
struct PixelBox {
  int x0, y0, x1, y1;
};

// The whole pixels of a clip rectangle (x, y, w, h in page units).
PixelBox InnerPixels(double x, double y, double w, double h);

class Cover {
 public:
  // `area`: the pixels where paint lands at full strength (the page within
  // the clip); a box that reaches outside it is never hidden. `across_x`:
  // the boxes are long along y (vertical bars), else along x; only a matter
  // of speed.
  Cover(PixelBox area, bool across_x);

  // True when every pixel of `drawn` is covered already. `opaque` is then
  // added to the covered pixels (as far as it lies in the area); `drawn`
  // should hold it.
  bool Hidden(PixelBox drawn, PixelBox opaque);

 private:
  // The bytes of a box inside the area: `count` runs of `length` bytes, the
  // first at `first`, each `stride` after the one before.
  struct Runs {
    size_t first, stride, length;
    int count;
  };
  Runs RunsOf(const PixelBox &b) const;
  bool Covered(const PixelBox &b) const;
  void Add(const PixelBox &b);

  PixelBox area_;
  bool across_x_;
  std::vector<uint8_t> covered_;  // one byte a pixel of the area
};

}  // namespace gsw

#endif  // ZAV_GSW_COVER_H
