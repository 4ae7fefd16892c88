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
  // The walk on Windows types a path into the system's dialog after a
  // click on its name box, which takes the pointer off the picture: a run
  // that needs the pointer to stay through a typed path is not for it.
  bool onWindows = true;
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

inline Step Draw(Step::Press press) {
  Step s;
  s.act = Step::Act::Draw;
  s.press = press;
  return s;
}

inline Step Wheel(Step::Over over, int notch, int events, QPoint pixel = {}) {
  Step s;
  s.act = Step::Act::Wheel;
  s.over = over;
  s.angle = QPoint(0, notch);
  s.events = events;
  s.pixel = pixel;
  return s;
}

inline Step PictureWheel(QPoint angle, QPoint pixel, bool shift, std::vector<QPoint> looks) {
  Step s = Wheel(Step::Over::Picture, 0, 1, pixel);
  s.angle = angle;
  s.shift = shift;
  s.looks = std::move(looks);
  return s;
}

inline Step Rest(QPoint pixel, std::vector<QPoint> looks) {
  Step s;
  s.act = Step::Act::RestPointer;
  s.pixel = pixel;
  s.looks = std::move(looks);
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
      {"ReadoutWhereThePointerRestsAfterADialogOpenedByKey",
       "X11 under openbox at 1.5 and Wayland: once a dialog opened with a key had gone, the readout told the "
       "pixel beside the one under the resting pointer (X11, by where the window was placed), or none",
       {Draw(Press::Click), Open(Press::Click, Answer::File, 317704, 381547, {QPoint(189, 255)}),
        Open(Press::Enter, Answer::Missing, 0, 0, {QPoint(189, 255), QPoint(188, 254)}),
        Open(Press::Enter, Answer::Missing, 0, 0, {QPoint(188, 254)})},
       false},
      {"ReadoutWhereThePointerRestsAfterTheSystemsDialog",
       "Windows under wine: once the system's dialog opened with a key had been cancelled, the readout said the "
       "pointer was off the picture",
       {Draw(Press::Click), Open(Press::Click, Answer::File, 317704, 381547, {QPoint(164, 73)}),
        Open(Press::Enter, Answer::Cancel, 0, 0, {QPoint(164, 73)})}},
      {"WheelOnThePicturesLastDevicePixels",
       "Wayland at 1.5 on Debian 13 (Qt 6.8): the wheel on the last device pixels of the picture's last row "
       "went to the control around it and moved no bar",
       {Wheel(Step::Over::CoarseBar, -120, 3), Wheel(Step::Over::Picture, 120, 3, QPoint(164, 255))}},
      {"WheelBothWaysAfterATooltip",
       "X11 with no window manager at 1.5: a turn both ways at once over the picture, after the tooltip had "
       "shown, moved neither bar",
       {PictureWheel({0, -120}, {231, 11}, true, {{112, 129}, {241, 124}}), Rest({39, 63}, {{118, 181}, {30, 133}}),
        PictureWheel({-120, -120}, {218, 152}, false, {{0, 117}, {74, 168}})}},
  };
}

}  // namespace testing_support
