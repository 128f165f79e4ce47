#include "sheets.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "bear.h"

namespace art {

namespace {

using bear::Body;
using bear::HeadView;

constexpr double kDegree = std::numbers::pi / 180.0;

Vec dir(double degrees) {
  return {std::cos(degrees * kDegree), std::sin(degrees * kDegree)};
}

// ---------------------------------------------------------------------------------------------
// Rider: standing on the board, riding towards the viewer, or paddling away from it.

struct Ride {
  double board_deg;  // direction of the nose: 0 right, 90 towards the viewer, 180 left
  double yaw;
  double lean;
  Vec hand_l, hand_r;  // relative to the pelvis
  Vec foot_l, foot_r;
  double torso_rx = 10.5;
  bool highlight = false;
  double deck = 0;     // extra board width: a level board seen a little from above
  double shorter = 0;  // board length taken off: a nose turned further towards the viewer
};

Figure ride_figure(const Ride& r, bool mirror) {
  Figure f;
  Pen pen(f);
  const Vec pelvis{50, 58};
  bear::rotated(
      pen, {50, 50}, 0,
      [&] {
        const double s = std::abs(std::sin(r.board_deg * kDegree));
        const double length = 80 - 28 * s - r.shorter;
        const double width = 9 + 15 * s + r.deck;
        // The feet stand on the deck: level boards just under them, boards pointing at the
        // viewer reaching out ahead of them.
        const double c = std::abs(std::cos(r.board_deg * kDegree));
        const Vec feet = pelvis + (r.foot_l + r.foot_r) * 0.5;
        const Vec board_c =
            feet + Vec{0, 2 + 0.5 * width * c} + dir(r.board_deg) * (length * 0.22 * s);
        bear::board(pen, board_c, r.board_deg, length, width, {true, r.highlight});
        Body b;
        b.pelvis = pelvis;
        b.lean = r.lean;
        b.head.yaw = r.yaw;
        b.hand_l = pelvis + r.hand_l;
        b.hand_r = pelvis + r.hand_r;
        b.foot_l = pelvis + r.foot_l;
        b.foot_r = pelvis + r.foot_r;
        b.torso_rx = r.torso_rx;
        bear::body(pen, b);
      },
      mirror);
  return f;
}

Figure paddle_figure(bool left_arm_up) {
  Figure f;
  Pen pen(f);
  const Vec pelvis{30, 62};
  bear::board(pen, {30, 50}, -90, 92, 25);
  Body b;
  b.pelvis = pelvis;
  b.head.back = true;
  // One paw reaches forward up the board, the other pulls back through the water beside it.
  const Vec up{-18, -44};
  const Vec down{17, -4};
  b.hand_l = pelvis + (left_arm_up ? up : Vec{-down.x, down.y});
  b.hand_r = pelvis + (left_arm_up ? down : Vec{-up.x, up.y});
  b.elbow_l = left_arm_up ? -1 : 1;
  b.elbow_r = left_arm_up ? -1 : 1;
  b.foot_l = pelvis + Vec{-7, 20};
  b.foot_r = pelvis + Vec{7, 20};
  b.foot_l_deg = 100;
  b.foot_r_deg = 80;
  b.soles = kPad;
  bear::body(pen, b);
  // A wake of droplets off both rails, and a splash under the feet.
  const double side = left_arm_up ? 1 : -1;
  auto dot = [&](double x, double y, double radius) {
    bear::spray(pen, {side > 0 ? x : 60 - x, y}, radius);
  };
  for (int i = 0; i < 5; ++i) {
    const double t = i / 4.0;
    const double r = 1.4 - 0.5 * t;
    dot(43 + 15 * t, 50 + 14 * t + (i % 2) * 2.0, r);
    dot(17 - 16 * t, 52 + 14 * t + ((i + 1) % 2) * 2.0, r);
  }
  dot(24, 93, 1.3);
  dot(30, 97, 1.5);
  dot(36, 93, 1.3);
  dot(27, 99, 0.9);
  dot(33, 99, 0.9);
  return f;
}

}  // namespace

SheetPlan rider_plan() {
  SheetPlan plan{"rider", 100, {}};
  Ride hard_right{-4, 0.55, 2, {-22, -40}, {27, -17}, {-14, 15}, {14, 14.5}};
  hard_right.deck = 11;
  Ride right{25, 0.45, 4, {-23, -25}, {24, -17}, {-11, 14}, {11, 15}};
  right.shorter = 5;
  const Ride diagonal{37, 0.1, 2, {-25, -20}, {26, -12}, {-8, 16}, {10, 9}};
  Ride steep{62, 0.15, 3, {-17.5, -10}, {18.5, -16}, {-8, 14}, {7, 16}, 9.0};
  steep.shorter = 11;
  Ride almost{80, 0.1, 2, {-16, -7}, {16, -13}, {-7, 14}, {6, 16}, 9.0};
  almost.shorter = 6;
  Ride straight{90, 0, 0, {-15, -9}, {15, -11}, {-7, 15}, {6, 16}, 9.0};
  straight.shorter = 5;
  Ride diagonal_left = diagonal;  // drawn mirrored: looking to the left
  diagonal_left.yaw = 0.35;
  diagonal_left.board_deg = 34;
  diagonal_left.highlight = true;
  struct Entry {
    Ride ride;
    bool mirror;
    Extent target;
  };
  const Entry entries[] = {
      {hard_right, false, {17, 98, 4, 93}},  {right, false, {25, 87, 6, 95}},
      {diagonal, false, {33, 94, 4, 95}},    {steep, false, {34, 78, 2, 95}},
      {almost, false, {26, 66, 0, 99}},      {straight, false, {26, 64, 2, 99}},
      {almost, true, {31, 72, 1, 98}},       {steep, true, {23, 67, 1, 98}},
      {diagonal_left, true, {7, 72, 3, 95}}, {hard_right, true, {0, 82, 5, 93}},
  };
  for (const Entry& e : entries) {
    plan.frames.push_back({ride_figure(e.ride, e.mirror), e.target, {}});
  }
  plan.frames.push_back({paddle_figure(true), {1, 58, 0, 97}, {}});
  plan.frames.push_back({paddle_figure(false), {1, 58, 0, 99}, {}});
  return plan;
}

// ---------------------------------------------------------------------------------------------
// Right wipe-out: thrown off, the board tumbles and sinks, the bear climbs back on.

namespace {

Figure wipe_throw() {
  Figure f;
  Pen pen(f);
  pen.xform.origin = {-9, 0};
  bear::board(pen, {77, 83}, -28, 84, 11);
  Body b;
  b.pelvis = {58, 66};
  b.lean = -55;
  b.head.tilt = 25;  // the head lags behind the falling body
  b.head.plain_face = true;
  b.hand_l = {24, 34};
  b.hand_r = {52, 26};
  b.foot_l = {70, 80};
  b.foot_r = {82, 75};
  b.foot_l_deg = -30;
  b.foot_r_deg = -30;
  bear::body(pen, b);
  return f;
}

Figure wipe_flying() {
  Figure f;
  Pen pen(f);
  pen.xform.origin = {-6, 0};
  bear::board(pen, {85, 56}, -80, 96, 15);
  Body b;
  b.pelvis = {56, 50};
  b.lean = -90;
  b.head.tilt = 30;
  b.head.plain_face = true;
  b.hand_l = {16, 28};
  b.hand_r = {30, 70};
  b.foot_l = {85, 45};
  b.foot_r = {85, 56};
  b.foot_l_deg = -80;
  b.foot_r_deg = -80;
  bear::body(pen, b);
  return f;
}

Figure wipe_dive() {
  Figure f;
  Pen pen(f);
  bear::board(pen, {72, 16}, -32, 84, 15);
  // Upside down, head first into the water, legs still up at the board's tail.
  Body b;
  b.pelvis = {30, 58};
  b.lean = 200;
  b.head.plain_face = true;
  b.hand_l = {48, 98};
  b.hand_r = {-6, 80};
  b.elbow_l = 1;
  b.elbow_r = -1;
  b.foot_l = {36, 40};
  b.foot_r = {24, 38};
  b.knee_l = -1;
  b.knee_r = 1;
  b.foot_l_deg = -40;
  b.foot_r_deg = -120;
  b.soles = kPad;
  bear::body(pen, b);
  return f;
}

Figure wipe_board_high() {
  Figure f;
  Pen pen(f);
  bear::board(pen, {65, 22}, -40, 80, 16);
  for (const Vec foot : {Vec{3, 95}, Vec{16, 98}}) {
    pen.begin_part();
    pen.capsule(foot + Vec{1, 8}, foot + Vec{2, 16}, 4.2, 4.4);
    pen.ellipse(foot, 5.6, 3.9, -80);
    pen.decal_ellipse(foot, 3.4, 2.4, -80, kPad, pen.current_part());
  }
  return f;
}

Figure wipe_board(Vec centre, double degrees) {
  Figure f;
  Pen pen(f);
  bear::board(pen, centre, degrees, 80, 17);
  return f;
}

// The board standing up in the water with its nose up the screen; the bear climbing onto it.
Figure wipe_climb(int stage) {
  Figure f;
  Pen pen(f);
  const double board_top[] = {50, 30, 14, 14, 14, 14};
  const double top = board_top[stage];
  const Vec board_c{84, top + 46};
  bear::board(pen, board_c, -90, 92, 26);
  HeadView back;
  back.back = true;
  switch (stage) {
    case 0: {  // a paw beside the rising nose
      pen.begin_part();
      pen.capsule({63, 112}, {64, 92}, 3.6, 3.4);
      pen.circle({64, 89}, 3.9);
      pen.decal_ellipse({64, 88.5}, 2.2, 1.8, 0, kPad, pen.current_part());
      break;
    }
    case 1: {  // the forearm reaching up, the head coming up out of the water
      bear::head(pen, {48, 104}, back);
      pen.begin_part();
      pen.capsule({58, 110}, {64, 66}, 3.8, 3.4);
      pen.circle({65, 62}, 3.9);
      pen.capsule({40, 110}, {42, 98}, 3.8, 3.6);
      pen.circle({42, 96}, 3.9);
      break;
    }
    case 2:    // the arms grab the board's left side
    case 3: {  // pulling up, arms round the edge
      const bool up = stage == 3;
      Body b;
      b.pelvis = up ? Vec{40, 100} : Vec{40, 112};
      b.lean = up ? 18 : 12;
      b.head.back = true;
      b.hand_l = up ? Vec{74, 76} : Vec{70, 90};
      b.hand_r = up ? Vec{78, 88} : Vec{74, 100};
      b.elbow_l = 1;
      b.elbow_r = 1;
      b.foot_l = {40, 140};
      b.foot_r = {50, 140};
      bear::body(pen, b);
      break;
    }
    case 4: {  // hanging on, hugging the board
      Body b;
      b.pelvis = {76, 88};
      b.head.back = true;
      b.hand_l = {54, 58};
      b.hand_r = {97, 54};
      b.elbow_l = 1;
      b.elbow_r = -1;
      b.foot_l = {74, 118};
      b.foot_r = {86, 118};
      bear::body(pen, b);
      break;
    }
    case 5: {  // sprawled across it, face to the viewer
      Body b;
      b.pelvis = {62, 88};
      b.lean = 30;
      b.head.yaw = -0.3;
      b.hand_l = {50, 54};
      b.hand_r = {94, 58};
      b.elbow_l = -1;
      b.elbow_r = 1;
      b.foot_l = {66, 118};
      b.foot_r = {84, 118};
      b.leg_l_front = true;
      bear::body(pen, b);
      break;
    }
    default:
      break;
  }
  return f;
}

// Seen from behind, sitting on the board: arms bent beside the head, or raised high.
Figure wipe_back_on_board(bool raised) {
  Figure f;
  Pen pen(f);
  const double x = 48;
  bear::board(pen, {x, raised ? 58.0 : 56.0}, -90, raised ? 88.0 : 84.0, 24);
  Body b;
  b.pelvis = {x, 66};
  b.head.back = true;
  // Astride the board, the legs hang into the water on both sides.
  if (raised) {
    b.hand_l = {x - 31, 34};
    b.hand_r = {x + 31, 34};
    b.foot_l = {x - 20, 84};
    b.foot_r = {x + 20, 84};
  } else {
    // Upper arms out to the sides, forearms up: elbows clear of the body.
    b.hand_l = {x - 17.6, 35};
    b.hand_r = {x + 17.6, 35};
    b.foot_l = {x - 12, 86};
    b.foot_r = {x + 12, 86};
  }
  b.elbow_l = -1;
  b.elbow_r = 1;
  b.foot_l_deg = 120;
  b.foot_r_deg = 60;
  b.soles = kPad;
  bear::body(pen, b);
  return f;
}

}  // namespace

SheetPlan wipeout_right_plan() {
  SheetPlan plan{"wipeout_r", 100, {}};
  const Overflow right_bottom{false, true, false, true};
  const Overflow bottom{false, false, false, true};
  const Overflow all{true, true, true, true};
  plan.frames.push_back({wipe_throw(), {5, 99, 23, 99}, right_bottom});
  plan.frames.push_back({wipe_flying(), {5, 99, 9, 99}, right_bottom});
  plan.frames.push_back({wipe_dive(), {0, 99, 0, 99}, all});
  plan.frames.push_back({wipe_board_high(), {0, 98, 0, 99}, {true, false, true, true}});
  plan.frames.push_back({wipe_board({80, 60}, -60), {55, 99, 22, 98}, {false, true, false, false}});
  plan.frames.push_back({wipe_board({78, 93}, -58), {62, 99, 59, 99}, bottom});
  plan.frames.push_back({wipe_board({78, 104}, -53), {67, 99, 70, 99}, bottom});
  plan.frames.push_back({wipe_climb(0), {58, 97, 52, 99}, bottom});
  plan.frames.push_back({wipe_climb(1), {36, 98, 24, 99}, bottom});
  plan.frames.push_back({wipe_climb(2), {31, 98, 14, 99}, bottom});
  plan.frames.push_back({wipe_climb(3), {29, 98, 14, 99}, bottom});
  plan.frames.push_back({wipe_climb(4), {49, 99, 14, 99}, right_bottom});
  plan.frames.push_back({wipe_climb(5), {48, 99, 14, 99}, right_bottom});
  plan.frames.push_back({wipe_back_on_board(false), {30, 73, 11, 94}, {}});
  plan.frames.push_back({wipe_back_on_board(true), {19, 76, 7, 92}, {}});
  return plan;
}

// ---------------------------------------------------------------------------------------------
// Walker: in profile, walking to the left, the board level at hip height behind the bear.

namespace {

struct Stride {
  double near_thigh, near_shin, far_thigh, far_shin;  // degrees, 90 = straight down
  double near_arm_upper, near_arm_fore;
  double far_arm_upper, far_arm_fore;  // swings against the near arm
  double drop;                         // how far the body sinks in the stride
};

Figure walker_figure(const Stride& s) {
  Figure f;
  Pen pen(f);
  pen.xform.scale = 1.2;
  const Vec pelvis{36, 44 + s.drop};
  const Vec chest = pelvis + Vec{-1, -11};
  const Vec head_c = chest + Vec{-3, -21};
  const Vec shoulder = chest + Vec{1, -6};
  const Vec hip = pelvis + Vec{1, -1};

  bear::leg(pen, hip + Vec{2, 0}, s.far_thigh, s.far_shin, 180);
  bear::side_board(pen, {35, pelvis.y - 3}, 74, 7);
  bear::arm(pen, shoulder + Vec{2, 0}, s.far_arm_upper, s.far_arm_fore);
  bear::torso(pen, chest, 9.5, 12.5, -6);
  pen.begin_part();
  pen.circle(pelvis + Vec{11, -1}, 3.0);  // tail
  bear::leg(pen, hip, s.near_thigh, s.near_shin, 180);
  bear::arm(pen, shoulder, s.near_arm_upper, s.near_arm_fore);
  HeadView v;
  v.yaw = -1;
  v.light = kFur;
  bear::head(pen, head_c, v);
  return f;
}

}  // namespace

SheetPlan walker_plan() {
  SheetPlan plan{"walker", 84, {}};
  const Stride short_fwd{70, 95, 112, 90, 125, 150, 55, 45, 0.8};
  const Stride short_back{112, 90, 70, 95, 55, 45, 125, 150, 0.8};
  const Stride long_back{128, 100, 52, 80, 42, 30, 138, 165, 2.0};
  const Stride long_fwd{52, 80, 128, 100, 138, 165, 42, 30, 2.0};
  const Stride together{92, 90, 88, 90, 95, 72, 90, 95, -0.5};
  const Overflow sides{true, true, false, false};
  plan.frames.push_back({walker_figure(short_fwd), {0, 83, 1, 83}, sides});
  plan.frames.push_back({walker_figure(short_back), {0, 83, 1, 83}, sides});
  plan.frames.push_back({walker_figure(long_back), {0, 83, 2, 83}, sides});
  plan.frames.push_back({walker_figure(long_fwd), {0, 83, 2, 83}, sides});
  plan.frames.push_back({walker_figure(together), {0, 83, 0, 83}, sides});
  return plan;
}

RenderedSheet render_sheet(const SheetPlan& plan, std::vector<std::string>* problems) {
  RenderedSheet out{plan.name, plan.cell, {}, {}};
  for (std::size_t i = 0; i < plan.frames.size(); ++i) {
    const FramePlan& frame = plan.frames[i];
    try {
      const Mapping m = fit(frame.figure, frame.target, plan.cell, plan.cell, frame.overflow);
      out.mappings.push_back(m);
      out.cells.push_back(render(frame.figure, m, plan.cell, plan.cell));
    } catch (const std::exception& e) {
      const std::string what = plan.name + " frame " + std::to_string(i) + ": " + e.what();
      if (!problems) throw std::runtime_error(what);
      problems->push_back(what);
      out.mappings.push_back(Mapping{});
      out.cells.push_back(render(frame.figure, Mapping{}, plan.cell, plan.cell));
    }
  }
  return out;
}

RenderedSheet mirror_wipeout(const RenderedSheet& right) {
  RenderedSheet left{"wipeout_l", right.cell, {}, {}};
  const std::size_t n = right.cells.size();
  for (std::size_t k = 0; k < n; ++k) {
    const Cell& src = right.cells[n - 1 - k];
    Cell dst = src;
    for (int y = 0; y < src.height; ++y) {
      for (int x = 0; x < src.width; ++x) dst.at(src.width - 1 - x, y) = src.at(x, y);
    }
    left.cells.push_back(dst);
    Mapping m = right.mappings[n - 1 - k];
    m.sx = -m.sx;
    m.ox = src.width - m.ox;
    left.mappings.push_back(m);
  }
  return left;
}

}  // namespace art
