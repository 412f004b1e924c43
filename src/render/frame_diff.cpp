// The comparison of two frame records: each changed draw or quad adds its old and new places.
#include "render/frame_diff.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace render {

// Finds the window pixels that differ between two recorded frames. Compare first checks that both
// have the same size and matching operations, then passes each pair to DiffScenes or Diff2D, which
// add the old and new boxes of whatever changed to the damage. Boxes come from the footprints
// stored with the 3D draws and from QuadBox for 2D quads; Footprint and QuadBox both widen theirs,
// so a box may be too large but should not cut off an edge.
PixelRect Footprint(const DrawLook& look, const glm::mat4& viewProj, const PixelRect& view) {
  if (!look.mesh) return {};
  const core::MeshBounds& bounds = look.mesh->Bounds();
  if (bounds.empty) return {};
  const glm::mat4 mvp = viewProj * look.model;
  // Limits start at the opposite edges, so a box off the right side, say 1.5 to 2, gives left 1
  // and right 2: a one-pixel strip at the view's edge.
  float left = 1, right = -1, bottom = 1, top = -1;  // normalised device coordinates
  for (int corner = 0; corner < 8; ++corner) {
    const glm::vec3 p((corner & 1) ? bounds.max.x : bounds.min.x,
                      (corner & 2) ? bounds.max.y : bounds.min.y,
                      (corner & 4) ? bounds.max.z : bounds.min.z);
    const glm::vec4 clip = mvp * glm::vec4(p, 1);
    // A corner level with or behind the eye has no usable projection, so the whole view is taken.
    // Written as a negation, the test also catches a NaN.
    if (!(clip.w > 1e-6f)) return view;
    left = std::min(left, clip.x / clip.w);
    right = std::max(right, clip.x / clip.w);
    bottom = std::min(bottom, clip.y / clip.w);
    top = std::max(top, clip.y / clip.w);
  }
  if (!(left <= right && bottom <= top)) return {};
  const int viewW = view.x1 - view.x0, viewH = view.y1 - view.y0;
  auto toPixel = [](float ndc, int origin, int size, float margin) {
    const float p = static_cast<float>(origin) + (ndc * 0.5f + 0.5f) * static_cast<float>(size);
    // In a view 800 wide from 0, -0.5 to 0.5 becomes 199 to 602, the end being exclusive. Clamping
    // comes before the cast, so a huge coordinate cannot overflow the int.
    return static_cast<int>(std::clamp(std::floor(p + margin), static_cast<float>(origin),
                                       static_cast<float>(origin + size)));
  };
  const PixelRect box{toPixel(left, view.x0, viewW, -1), toPixel(bottom, view.y0, viewH, -1),
                      toPixel(right, view.x0, viewW, 2), toPixel(top, view.y0, viewH, 2)};
  return box.Intersection(view);
}

PixelRect QuadBox(const Vertex2D* quad, const FrameSize& size) {
  const PixelRect box = QuadPixels(quad, 4, size);
  return {box.x0 - 1, box.y0 - 1, box.x1 + 1, box.y1 + 1};
}

bool FrameComparer::Compare(const FrameRecord& before, const FrameRecord& now, Damage& damage) {
  damage.Clear();
  // Equal counts are settled first, so the loop can index both lists; it stops at the first pair
  // that does not match.
  bool comparable = before.size == now.size && before.ops.size() == now.ops.size();
  for (std::size_t i = 0; comparable && i < now.ops.size(); ++i) {
    const FrameOp& a = before.ops[i];
    const FrameOp& b = now.ops[i];
    comparable = a.scene == b.scene && (!a.scene || a.view == b.view);
  }
  if (!comparable) {
    damage.Add(now.size.Whole(), now.size.Whole());
    return false;
  }
  for (std::size_t i = 0; i < now.ops.size(); ++i) {
    if (now.ops[i].scene)
      DiffScenes(before, before.ops[i], now, now.ops[i], damage);
    else
      Diff2D(before, before.ops[i], now, now.ops[i], damage);
  }
  return true;
}

void FrameComparer::DiffScenes(const FrameRecord& before, const FrameOp& was,
                               const FrameRecord& now, const FrameOp& is, Damage& damage) {
  const PixelRect whole = now.size.Whole();
  // Each draw is matched with the previous frame's first unmatched draw of the same mesh; a draw
  // that differs in anything paints its old and new places.
  const std::size_t count = was.end - was.begin;
  // The member's storage is reused from scene to scene; assign resets every flag to unmatched.
  matched_.assign(count, 0);
  char* matched = matched_.data();
  for (std::size_t i = is.begin; i < is.end; ++i) {
    const SceneDraw& d = now.draws[i];
    bool same = false, found = false;
    for (std::size_t j = 0; j < count; ++j) {
      const SceneDraw& old = before.draws[was.begin + j];
      if (matched[j] || old.look.mesh != d.look.mesh || old.look.lines != d.look.lines) continue;
      matched[j] = found = true;
      // The footprint is compared as well because it also depends on the view-projection, which
      // Footprint takes separately from the look.
      same = old.look == d.look && old.footprint == d.footprint;
      if (!same) damage.Add(old.footprint, whole);
      break;
    }
    if (!found || !same) damage.Add(d.footprint, whole);
  }
  // Old draws left unmatched are gone from this frame, so what was behind them must be painted
  // again.
  for (std::size_t j = 0; j < count; ++j)
    if (!matched[j]) damage.Add(before.draws[was.begin + j].footprint, whole);
}

void FrameComparer::Diff2D(const FrameRecord& before, const FrameOp& was, const FrameRecord& now,
                           const FrameOp& is, Damage& damage) {
  const PixelRect whole = now.size.Whole();
  const Vertex2D* a = before.batch.data() + was.begin;
  const Vertex2D* b = now.batch.data() + is.begin;
  const std::size_t countA = was.end - was.begin, countB = is.end - is.begin;
  // With equal counts, quad q is compared with quad q. One inserted quad would shift all those
  // after it and make such pairs meaningless, so unequal runs are repainted as one box.
  if (countA == countB) {
    for (std::size_t q = 0; q < countB; q += 4) {
      // Compared byte by byte over the quad's four vertices, so a change in any vertex field
      // counts.
      if (std::memcmp(a + q, b + q, 4 * sizeof(Vertex2D)) == 0) continue;
      damage.Add(QuadBox(a + q, before.size), whole);
      damage.Add(QuadBox(b + q, now.size), whole);
    }
    return;
  }
  // Quads came or went: everything either run covers.
  PixelRect box;
  for (std::size_t q = 0; q < countA; q += 4) box = box.Union(QuadBox(a + q, before.size));
  for (std::size_t q = 0; q < countB; q += 4) box = box.Union(QuadBox(b + q, now.size));
  damage.Add(box, whole);
}

}  // namespace render
