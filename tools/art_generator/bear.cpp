/*
 * Draws the character and its surfboard as a stack of parts on a Pen, where later parts cover
 * earlier ones, so the order of calls decides what is in front. body turns a pose into joint
 * positions and works from back to front; arm_to and leg_to find the middle joint, then pass two
 * directions to arm or leg, which do the drawing. Changes to pen.xform are undone before a
 * function returns. Angles are in degrees with y pointing down, so positive turns are clockwise.
 */
#include "bear.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace art::bear {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

}  // namespace

int head(Pen& pen, Vec c, const HeadView& v) {
  const double r = kHeadRadius;
  int head_group = -1;
  rotated(pen, c, v.tilt, [&] {
    // Yaw becomes a shift in longitude on a round head: the sine of a feature's longitude gives
    // its sideways offset, the cosine how far it faces the viewer. Yaw 1 moves the ears from -50
    // and 50 to 40 and 140 degrees.
    const double turn = std::clamp(v.yaw, -1.0, 1.0) * 90.0;
    // Ears sit on the crown at +-50 degrees of longitude; both stay behind the head.
    int ear_groups[2];
    Vec ear_centres[2];
    for (int side = 0; side < 2; ++side) {
      const double lon = (side == 0 ? -50.0 : 50.0) + turn;
      const double depth = std::cos(lon * kDegree);
      const Vec ec{c.x + std::sin(lon * kDegree) * r * 0.78, c.y - r * 0.74};
      ear_groups[side] = pen.begin_part();
      ear_centres[side] = ec;
      pen.circle(ec, v.ear_scale * (4.6 - (v.back ? 0.0 : 0.4 * (1 - depth))));
    }
    head_group = pen.begin_part();
    pen.ellipse(c, r, r * 0.93, 0);
    for (int side = 0; side < 2; ++side) {
      const double lon = (side == 0 ? -50.0 : 50.0) + turn;
      // Leaves out an inner ear turned more than about 101 degrees from the viewer. The decal
      // needs the ear's saved group because the head part has begun since.
      if (v.back || std::cos(lon * kDegree) < -0.2) continue;
      const Vec toward = lerp(ear_centres[side], c, 0.12);
      pen.decal_ellipse(toward, 2.3, 2.3, 0, v.light, ear_groups[side]);
    }
    // Leaves only the lambda, so rotated still restores the transform and head still returns its
    // group.
    if (v.back) return;

    const double sm = std::sin(turn * kDegree);
    // The sideways offset grows faster than the sine: 0 from the front, 11 * 0.95 = 10.45 in
    // profile, which pushes the muzzle out to the edge of the head.
    const Vec muzzle_c{c.x + sm * r * (0.5 + 0.45 * std::abs(sm)), c.y + r * 0.34};
    const int muzzle_group = pen.begin_part();
    pen.ellipse(muzzle_c, 5.8 - 0.3 * std::abs(sm), 4.4, 0, v.light);

    for (int side = 0; side < 2; ++side) {
      const double lon = (side == 0 ? -28.0 : 28.0) + turn;
      // Eyes past about 75 degrees are dropped. At yaw 1 they lie at 62 and 118 degrees: the
      // second vanishes and the first, with cosine 0.47, gets the one-column shape below unless
      // the face is plain.
      if (std::cos(lon * kDegree) < 0.25) continue;
      const Vec eye{c.x + std::sin(lon * kDegree) * r * 0.72,
                    c.y - r * (v.plain_face ? 0.25 : 0.12)};
      if (v.plain_face) {
        pen.decal_dot(eye, {"xx", "xx"}, kBlack, head_group);
      } else if (std::cos(lon * kDegree) > 0.6) {
        pen.decal_dot(eye, {".x.", "xxx", "xxx", ".x."}, kBlack, head_group);
      } else {
        pen.decal_dot(eye, {"x", "x", "x"}, kBlack, head_group);
      }
    }
    const bool side = std::abs(sm) > 0.7;
    const Vec nose = side ? Vec{muzzle_c.x + sm * 4.2, muzzle_c.y - 1.8}
                          : Vec{muzzle_c.x + sm * 2.6, muzzle_c.y - 1.6};
    if (v.plain_face) {
      pen.decal_dot(nose, {"xxx", "xxx"}, kBlack, muzzle_group);
      return;
    }
    if (side) {
      pen.decal_dot(nose, {"xxx", "xxx"}, kBlack, muzzle_group);
    } else {
      pen.decal_dot(nose, {"xxxx", ".xx."}, kBlack, muzzle_group);
    }
    const Vec chin = side ? Vec{nose.x - sm * 1.5, nose.y + 3.6} : Vec{nose.x, nose.y + 3.6};
    if (side) {
      const Vec lip{nose.x - sm * 0.8, nose.y + 2.8};
      pen.decal_line(lip, {lip.x - sm * 2.6, lip.y}, kBlack, muzzle_group);
    } else {
      pen.decal_line({nose.x, nose.y + 1}, chin, kBlack, muzzle_group);
      pen.decal_line(chin, {chin.x - 2.2 - sm, chin.y - 0.9}, kBlack, muzzle_group);
      pen.decal_line(chin, {chin.x + 2.2 - sm, chin.y - 0.9}, kBlack, muzzle_group);
    }
  });
  return head_group;
}

int torso(Pen& pen, Vec c, double rx, double ry, double degrees, int belly) {
  const int g = pen.begin_part();
  pen.ellipse(c, rx, ry, degrees);
  if (belly != kNoColour) {
    rotated(pen, c, degrees, [&] {
      pen.decal_ellipse({c.x, c.y + ry * 0.18}, rx * 0.62, ry * 0.6, 0, belly, g);
    });
  }
  return g;
}

Vec arm(Pen& pen, Vec shoulder, double upper_deg, double fore_deg, double s) {
  pen.begin_part();
  const Vec elbow = polar(shoulder, upper_deg, kUpperArm * s);
  const Vec hand = polar(elbow, fore_deg, kForearm * s);
  pen.capsule(shoulder, elbow, 3.9 * s, 3.4 * s);
  pen.capsule(elbow, hand, 3.4 * s, 3.3 * s);
  pen.circle(polar(hand, fore_deg, 0.8 * s), 3.9 * s);
  return hand;
}

Vec leg(Pen& pen, Vec hip, double thigh_deg, double shin_deg, double foot_deg, int sole, double s) {
  const int g = pen.begin_part();
  const Vec knee = polar(hip, thigh_deg, kThigh * s);
  const Vec ankle = polar(knee, shin_deg, kShin * s);
  pen.capsule(hip, knee, 5.2 * s, 4.6 * s);
  pen.capsule(knee, ankle, 4.6 * s, 4.2 * s);
  // The foot's centre lies 2.2 * s beyond the ankle along foot_deg. That centre is returned, while
  // leg_to aims the ankle at its target.
  const Vec foot = polar(ankle, foot_deg, 2.2 * s);
  pen.ellipse(foot, 5.6 * s, 3.9 * s, foot_deg);
  if (sole != kNoColour) pen.decal_ellipse(foot, 3.4 * s, 2.4 * s, foot_deg, sole, g);
  return foot;
}

namespace {

// Finds the elbow or knee by the law of cosines; a is the direction of the first bone. With bones
// 9.5 and 8.5 and a target 12 to the right, c = 162 / 228 = 0.71, so the first bone points about
// 45 degrees off the straight line, on the side bend picks.
Vec joint(Vec root, Vec target, double first, double second, int bend) {
  const Vec d = target - root;
  double dist = std::sqrt(d.x * d.x + d.y * d.y);
  // Keeps the triangle solvable and dist above zero, even when target equals root. An unscaled arm
  // gets 1.1 to 17.95; with a target farther away the limb is nearly straight and stops short, as
  // bone lengths are fixed.
  dist = std::clamp(dist, std::abs(first - second) + 0.1, first + second - 0.05);
  const double base = std::atan2(d.y, d.x);
  const double c = (first * first + dist * dist - second * second) / (2 * first * dist);
  const double a = base + bend * std::acos(std::clamp(c, -1.0, 1.0));
  return {root.x + first * std::cos(a), root.y + first * std::sin(a)};
}

double direction_deg(Vec from, Vec to) {
  return std::atan2(to.y - from.y, to.x - from.x) / kDegree;
}

}  // namespace

Vec arm_to(Pen& pen, Vec shoulder, Vec hand, int bend, double scale) {
  const Vec elbow = joint(shoulder, hand, kUpperArm * scale, kForearm * scale, bend);
  return arm(pen, shoulder, direction_deg(shoulder, elbow), direction_deg(elbow, hand), scale);
}

Vec leg_to(Pen& pen, Vec hip, Vec foot, int bend, double foot_deg, int sole) {
  const Vec knee = joint(hip, foot, kThigh, kShin, bend);
  return leg(pen, hip, direction_deg(hip, knee), direction_deg(knee, foot), foot_deg, sole);
}

int body(Pen& pen, const Body& b) {
  const double lean = b.lean * kDegree;
  // Offsets are in the torso's frame, with negative y towards the head. At lean 90 the chest lands
  // 12 to the right of the pelvis instead of 12 above it. Hands and feet are given in picture
  // coordinates and don't turn with lean.
  auto at = [&](Vec base, double x, double y) {
    return Vec{base.x + std::cos(lean) * x - std::sin(lean) * y,
               base.y + std::sin(lean) * x + std::cos(lean) * y};
  };
  const Vec chest = at(b.pelvis, 0, -12);
  const Vec shoulder_l = at(chest, -7.2, -7.5);
  const Vec shoulder_r = at(chest, 7.2, -7.5);
  const Vec hip_l = at(b.pelvis, -5.4, -1);
  const Vec hip_r = at(b.pelvis, 5.4, -1);
  const Vec head_c = at(chest, 0, -23.5);

  if (b.arm_l_behind) arm_to(pen, shoulder_l, b.hand_l, b.elbow_l, b.arm_scale);
  if (b.arm_r_behind) arm_to(pen, shoulder_r, b.hand_r, b.elbow_r, b.arm_scale);
  if (!b.leg_l_front) leg_to(pen, hip_l, b.foot_l, b.knee_l, b.foot_l_deg, b.soles);
  if (!b.leg_r_front) leg_to(pen, hip_r, b.foot_r, b.knee_r, b.foot_r_deg, b.soles);
  torso(pen, chest, b.torso_rx, b.torso_ry, b.lean, b.head.back ? kNoColour : b.belly);
  if (b.head.back) tail(pen, at(b.pelvis, 0, 1));
  if (b.leg_l_front) leg_to(pen, hip_l, b.foot_l, b.knee_l, b.foot_l_deg, b.soles);
  if (b.leg_r_front) leg_to(pen, hip_r, b.foot_r, b.knee_r, b.foot_r_deg, b.soles);
  if (!b.arm_l_behind && !b.arms_over_head)
    arm_to(pen, shoulder_l, b.hand_l, b.elbow_l, b.arm_scale);
  if (!b.arm_r_behind && !b.arms_over_head)
    arm_to(pen, shoulder_r, b.hand_r, b.elbow_r, b.arm_scale);
  // Works on a copy, so the caller's tilt stays as given; adding lean makes the head tip with the
  // torso.
  HeadView view = b.head;
  view.tilt += b.lean;
  const int g = head(pen, head_c, view);
  if (!b.arm_l_behind && b.arms_over_head)
    arm_to(pen, shoulder_l, b.hand_l, b.elbow_l, b.arm_scale);
  if (!b.arm_r_behind && b.arms_over_head)
    arm_to(pen, shoulder_r, b.hand_r, b.elbow_r, b.arm_scale);
  return g;
}

void tail(Pen& pen, Vec c) {
  pen.begin_part();
  pen.circle(c, 3.2);
}

int board(Pen& pen, Vec c, double degrees, double length, double width, BoardStyle style) {
  const int g = pen.begin_part(kRim);
  std::vector<Vec> outline;
  constexpr int kSteps = 36;
  auto half_width = [&](double u) {
    // Blunt round tail at u = -1, pointed nose at u = 1, widest a little behind the middle.
    return std::pow(std::max(0.0, 1 + u), 0.3) * std::pow(std::max(0.0, 1 - u), 0.58);
  };
  // Samples the profile for its maximum, near u = -0.32, so that norm scales the widest point to
  // half of width on each side.
  double peak = 0;
  for (int i = 0; i <= 200; ++i) peak = std::max(peak, half_width(-1 + i / 100.0));
  const double norm = 0.5 * width / peak;
  std::vector<Vec> lower;
  for (int i = 0; i <= kSteps; ++i) {
    const double u = -1 + 2.0 * i / kSteps;
    const double w = half_width(u) * norm;
    outline.push_back({u * length / 2, -w});
    lower.push_back({u * length / 2, w});
  }
  // The upper edge runs from tail to nose, so the lower one must run from nose to tail for the
  // polygon to close without crossing itself.
  std::reverse(lower.begin(), lower.end());
  outline.insert(outline.end(), lower.begin(), lower.end());
  const Xform saved = pen.xform;
  Xform place;
  place.origin = c;
  place.angle = degrees * kDegree;
  pen.xform = saved.then(place);
  pen.polygon(outline, kDeck);
  if (style.stringer && width >= 12) {
    pen.decal_line({-length * 0.44, 0}, {length * 0.44, 0}, kRim, g);
  }
  if (style.highlight) {
    const double inset = 1.6;
    // Skips the segments at both tips, where the half width falls to zero and taking off the inset
    // would put the line across the centre.
    for (int i = 2; i + 2 <= kSteps; ++i) {
      const double u0 = -1 + 2.0 * (i - 1) / kSteps;
      const double u1 = -1 + 2.0 * i / kSteps;
      pen.decal_line({u0 * length / 2, half_width(u0) * norm - inset},
                     {u1 * length / 2, half_width(u1) * norm - inset}, kOpaqueWhite, g);
    }
  }
  pen.xform = saved;
  return g;
}

int side_board(Pen& pen, Vec c, double length, double thickness) {
  const int g = pen.begin_part(kRim);
  const double r = thickness / 2;
  // With length 40 and thickness 4 around x = 0, the straight part starts at -11.2, the round tail
  // ends at 20 and the nose tip sits at -20, 3.2 above the centre line.
  const double nose_base = c.x - length / 2 + 2.2 * thickness;
  pen.capsule({nose_base, c.y}, {c.x + length / 2 - r, c.y}, r, r, kDeck);
  pen.polygon({{nose_base, c.y - r}, {c.x - length / 2, c.y - r - 1.2}, {nose_base, c.y + r}},
              kDeck);
  return g;
}

void spray(Pen& pen, Vec c, double radius) {
  pen.begin_part(kNoColour, true);
  pen.circle(c, radius, kOpaqueWhite);
}

}  // namespace art::bear
