// The bear and its board as reusable parts, so every pose shows the same character.
#pragma once

#include "raster.h"

namespace art::bear {

inline constexpr double kHeadRadius = 11.0;
inline constexpr double kUpperArm = 9.5;
inline constexpr double kForearm = 8.5;
inline constexpr double kThigh = 9.5;
inline constexpr double kShin = 9.0;

struct HeadView {
  double yaw = 0;           // -1 profile facing the picture's left, 0 facing the viewer, 1 right
  bool back = false;        // seen from behind: no face
  double tilt = 0;          // degrees, clockwise
  int light = kPad;         // muzzle and inner ears
  bool plain_face = false;  // small faces at odd angles: dot eyes and nose, no mouth
  double ear_scale = 1.0;
};

// Ears, head and muzzle; returns the head's group.
int head(Pen& pen, Vec centre, const HeadView& view);

// The torso as one ellipse, with an optional lighter belly.
int torso(Pen& pen, Vec centre, double rx, double ry, double degrees, int belly = kNoColour);

// An arm from the shoulder by two absolute directions (degrees, 0 = right, 90 = down).
// Returns the hand's centre.
Vec arm(Pen& pen, Vec shoulder, double upper_deg, double fore_deg, double scale = 1.0);

// A leg from the hip by two absolute directions; the foot points along foot_deg.
// `sole` paints the sole (a foot seen from below or behind).
Vec leg(Pen& pen, Vec hip, double thigh_deg, double shin_deg, double foot_deg, int sole = kNoColour,
        double scale = 1.0);

// Limbs that reach a target point; `bend` +1 puts the joint clockwise of the straight line
// from root to target, -1 anticlockwise.
Vec arm_to(Pen& pen, Vec shoulder, Vec hand, int bend, double scale = 1.0);
Vec leg_to(Pen& pen, Vec hip, Vec foot, int bend, double foot_deg, int sole = kNoColour);

// A short round tail.
void tail(Pen& pen, Vec centre);

struct BoardStyle {
  bool stringer = true;    // the centre line
  bool highlight = false;  // opaque white along the lower edge
};

// A surfboard: `length` along `degrees` (towards the nose), `width` across.
int board(Pen& pen, Vec centre, double degrees, double length, double width, BoardStyle style = {});

// A surfboard seen from the side, level, nose to the left with a little rocker.
int side_board(Pen& pen, Vec centre, double length, double thickness);

// A spray dot of opaque white.
void spray(Pen& pen, Vec centre, double radius);

// Runs `draw` with the pen's transform extended by a rotation of `degrees` about `pivot`,
// and an optional mirror about the vertical line through the pivot.
template <typename Draw>
void rotated(Pen& pen, Vec pivot, double degrees, Draw&& draw, bool mirror = false) {
  const Xform saved = pen.xform;
  Xform to_pivot;
  to_pivot.origin = pivot;
  to_pivot.angle = degrees * 3.14159265358979323846 / 180.0;
  to_pivot.flip_x = mirror;
  Xform from_pivot;
  from_pivot.origin = Vec{-pivot.x, -pivot.y};
  pen.xform = saved.then(to_pivot).then(from_pivot);
  draw();
  pen.xform = saved;
}

// A whole standing, crouching or tumbling bear seen from the front or from behind.
struct Body {
  Vec pelvis;
  double lean = 0;  // torso rotation, degrees clockwise
  HeadView head;
  Vec hand_l, hand_r;  // the picture's left and right
  int elbow_l = 1, elbow_r = -1;
  Vec foot_l, foot_r;
  int knee_l = 1, knee_r = -1;
  double foot_l_deg = 190, foot_r_deg = -10;
  int belly = kPad;
  int soles = kNoColour;
  bool arm_l_behind = false, arm_r_behind = false;
  bool leg_l_front = false, leg_r_front = false;  // drawn over the torso
  bool arms_over_head = false;
  double arm_scale = 1.0;
  double torso_rx = 10.5, torso_ry = 13.5;
};

// Draws the body; returns the head's group.
int body(Pen& pen, const Body& b);

}  // namespace art::bear
