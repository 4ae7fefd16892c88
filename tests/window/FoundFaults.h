// The shortest runs of steps that the walks on real display servers found
// the window going wrong after, each replayed from a fresh window by every
// walk: what was mended stays mended.
#pragma once

#include <QPoint>

#include <string>
#include <vector>

#include "WalkSteps.h"

namespace testing_support {

struct FoundFault {
  const char* name;
  const char* found;  // where, and what went wrong
  std::vector<Step> steps;
};

namespace found_steps {

inline Step Open(Step::Press press, Step::Answer answer, std::uint32_t size = 0, std::uint32_t seed = 0,
                 std::vector<QPoint> looks = {}) {
  Step s;
  s.act = Step::Act::Open;
  s.press = press;
  s.answer = answer;
  s.fileSize = size;
  s.fileSeed = seed;
  s.looks = std::move(looks);
  return s;
}

inline Step Draw() {
  Step s;
  s.act = Step::Act::Draw;
  return s;
}

inline Step ClickBackground(QPoint at) {
  Step s;
  s.act = Step::Act::ClickBackground;
  s.at = at;
  return s;
}

}  // namespace found_steps

inline std::vector<FoundFault> FoundFaults() {
  using namespace found_steps;
  using Answer = Step::Answer;
  using Press = Step::Press;
  return {
      {"KeyboardBackAfterTheDialog",
       "X11 with no window manager: once the file dialog had gone, no control had the focus and no tooltip "
       "came up until the next click",
       {Open(Press::Click, Answer::File, 598468, 749195)}},
      {"KeyboardBackAfterTheFailure",
       "X11 with no window manager: the same once a failure's box had gone",
       {Open(Press::Click, Answer::Missing)}},
      {"ReadoutOfAPointerThatComesBackFromTheDialog",
       "X11 under openbox at scale 1.5: the pointer's first move onto the picture after the dialog had gone "
       "named the pixel up and left of the one under it",
       {Draw(), Open(Press::Click, Answer::File, 764929, 375780),
        Open(Press::Space, Answer::File, 379178, 8893, {QPoint(58, 79)})}},
      {"ReadoutOfTheLastColumnAfterTheBox",
       "Wayland at scale 1.5: after a failure's box, the pointer's move onto the picture's last column "
       "read as off the picture",
       {Open(Press::Click, Answer::File, 402506, 609889), Open(Press::Space, Answer::Missing, 0, 0, {QPoint(255, 15)})}},
      {"ReadoutAfterTheBoxOnTheLastRow",
       "X11 at scale 1.5: after a failure's box, the pointer's move onto the picture's last row read as off it",
       {Open(Press::Click, Answer::File, 1048576, 59932), Open(Press::Enter, Answer::Missing, 0, 0, {QPoint(133, 255)})}},
      {"ReadoutAfterTwoDialogs",
       "Wayland: after a cancelled dialog and an opened one, the pointer's move onto the picture read as off it",
       {Open(Press::Enter, Answer::Cancel), Open(Press::Space, Answer::File, 298188, 125920, {QPoint(69, 207)})}},
      {"ReadoutAfterTheBoxFromTheBackground",
       "Wayland at scale 1.5: after a failure's box, the pointer's move onto the picture read as off it",
       {ClickBackground(QPoint(162, 292)), Open(Press::Space, Answer::Missing, 0, 0, {QPoint(249, 24)})}},
  };
}

}  // namespace testing_support
