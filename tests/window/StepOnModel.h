// What each step of a walk does to the model, and where on the window it is
// aimed, for every walk alike: the one of the window on Qt's offscreen
// platform and those of the built program on real display servers. A walk
// gives the input its own way and the model takes the step here, so that
// all of them hold the window to the same rules.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QStyle>
#include <QStyleOptionSlider>

#include <cstdint>
#include <cstring>
#include <random>
#include <optional>
#include <string>
#include <vector>

#include "PlainFrame.h"
#include "ViewerModel.h"
#include "WalkSteps.h"

namespace testing_support {

// The bytes of a file of the walk, from a seed: random, so that a word in
// the wrong place shows.
inline std::vector<std::uint8_t> FileBytes(std::uint32_t size, std::uint32_t seed) {
  std::mt19937_64 random(seed);
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t at = 0; at < bytes.size(); at += 8) {
    const std::uint64_t word = random();
    std::memcpy(bytes.data() + at, &word, std::min<std::size_t>(8, bytes.size() - at));
  }
  return bytes;
}

// Where the controls stand in the window's stored layout, in its logical
// pixels; the walks aim at them there.
namespace layout {
inline constexpr QRect kPicture{8, 8, 256, 256};
inline constexpr QRect kOpenFile{312, 8, 65, 25};
inline constexpr QRect kDraw{312, 40, 65, 25};
inline constexpr QRect kLabel{8, 296, 32, 13};
inline constexpr QRect kCoarseBar{273, 8, 16, 257};
inline constexpr QRect kWidthField{312, 112, 57, 21};
inline constexpr QRect kFineBar{8, 272, 257, 17};
// Whether a point of the window's background has no control on it.
inline bool Bare(QPoint at) {
  for (const QRect& control : {kPicture, kOpenFile, kDraw, kLabel, kCoarseBar, kWidthField, kFineBar}) {
    if (control.contains(at)) return false;
  }
  return true;
}
}  // namespace layout

// A bar's parts as its style lays them out for the bar's state, in the
// bar's own pixels.
struct BarLayout {
  bool vertical = true;
  QRect groove, thumb, subLine, addLine, subPage, addPage;
};

inline BarLayout LayOutBar(const QStyle& style, const QStyleOptionSlider& option, const QWidget* bar = nullptr) {
  const auto rect = [&](QStyle::SubControl part) {
    return style.subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
  };
  return {option.orientation == Qt::Vertical,
          rect(QStyle::SC_ScrollBarGroove),
          rect(QStyle::SC_ScrollBarSlider),
          rect(QStyle::SC_ScrollBarSubLine),
          rect(QStyle::SC_ScrollBarAddLine),
          rect(QStyle::SC_ScrollBarSubPage),
          rect(QStyle::SC_ScrollBarAddPage)};
}

// The style's options of a bar of size and orientation standing as the
// model's bar does, for a bar that is not at hand as a widget.
inline QStyleOptionSlider ModelBarOptions(QSize size, Qt::Orientation orientation, const BarModel& bar) {
  QStyleOptionSlider option;
  option.rect = QRect(QPoint(0, 0), size);
  option.subControls = QStyle::SC_All;
  option.orientation = orientation;
  option.state = QStyle::State_Enabled;
  if (orientation == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
  option.minimum = bar.minimum;
  option.maximum = bar.maximum;
  option.sliderPosition = bar.position;
  option.sliderValue = bar.position;
  option.singleStep = bar.singleStep;
  option.pageStep = bar.pageStep;
  return option;
}

// Where a click on a bar's part lands, in the bar's pixels; nothing when
// that part has no room (the thumb stands at that end).
inline std::optional<QPoint> BarClickPoint(const Step& s, const BarLayout& bar) {
  const QRect parts[] = {bar.subLine, bar.addLine, bar.subPage, bar.addPage};
  const QRect rect = parts[static_cast<int>(s.part)];
  QPoint at = rect.center();
  if (s.part == BarPart::BesideBack || s.part == BarPart::BesideOn) {
    if (rect.isEmpty()) return std::nullopt;
    if (bar.vertical) {
      at.setY(rect.top() + static_cast<int>(s.along * (rect.height() - 1)));
    } else {
      at.setX(rect.left() + static_cast<int>(s.along * (rect.width() - 1)));
    }
  }
  return at;
}

// A drag of the thumb: pressed at its centre and moved in even moves to a
// place along the groove; at each move the bar takes the position that the
// style gives for where the thumb then stands. A move onto the pixel the
// pointer is already on is no move.
struct ThumbDrag {
  QPoint from;                // the press, in the bar's pixels
  std::vector<QPoint> moves;  // each place the pointer moves to
  std::vector<int> values;    // the bar's position after each of them
};

inline ThumbDrag PlanDrag(const Step& s, const BarLayout& bar, const BarModel& model) {
  const bool vertical = bar.vertical;
  const auto along = [vertical](QPoint p) { return vertical ? p.y() : p.x(); };
  const int thumbLength = vertical ? bar.thumb.height() : bar.thumb.width();
  const int grooveStart = vertical ? bar.groove.top() : bar.groove.left();
  const int grooveLength = vertical ? bar.groove.height() : bar.groove.width();
  const int span = grooveLength - thumbLength;
  ThumbDrag drag;
  drag.from = bar.thumb.center();
  const int grip = along(drag.from) - along(bar.thumb.topLeft());
  const int to = grooveStart + static_cast<int>(s.along * grooveLength);
  QPoint at = drag.from;
  for (int move = 1; move <= s.moves; ++move) {
    const int place = along(drag.from) + (to - along(drag.from)) * move / s.moves;
    if (place == along(at)) continue;
    (vertical ? at.ry() : at.rx()) = place;
    drag.moves.push_back(at);
    drag.values.push_back(
        QStyle::sliderValueFromPosition(model.minimum, model.maximum, place - grip - grooveStart, span));
  }
  return drag;
}

// Presses a button on the model: a click takes the focus first; a key
// needs the focus there. False when the press cannot be made.
inline bool PressOnModel(ViewerModel& model, Step::Press press, Control button) {
  if (press == Step::Press::Click) {
    model.FocusOn(button);
    return true;
  }
  return model.focus == button;
}

// The width field clicked and edited as the step says.
inline void EditOnModel(ViewerModel& model, const Step& s) {
  model.FocusOn(Control::WidthField);
  switch (s.act) {
    case Step::Act::TypeWidth:
    case Step::Act::PasteWidth:
      model.widthText = s.text;
      break;
    case Step::Act::AppendWidth:
      model.widthText += s.text;
      break;
    default: {
      // One character goes, however many bytes it takes in UTF-8.
      std::string& text = model.widthText;
      while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
      if (!text.empty()) text.pop_back();
      break;
    }
  }
}

// One wheel event of the step, as the control under the pointer takes it,
// with lines a notch.
inline void WheelOnModel(ViewerModel& model, const Step& s, int lines) {
  const int notchesUp = s.angle.y() / 120;
  const int notchesLeft = s.angle.x() / 120;
  switch (s.over) {
    case Step::Over::CoarseBar:
      model.Wheel(true, notchesUp, s.shift, lines);
      break;
    case Step::Over::FineBar:
      model.Wheel(false, notchesUp != 0 ? notchesUp : notchesLeft, s.shift, lines);
      break;
    case Step::Over::Picture:
      // Shift gives the turn to the fine bar; otherwise each bar takes its own axis.
      if (s.shift) {
        model.Wheel(false, notchesUp != 0 ? notchesUp : notchesLeft, false, lines);
      } else {
        if (notchesUp != 0) model.Wheel(true, notchesUp, false, lines);
        if (notchesLeft != 0) model.Wheel(false, notchesLeft, false, lines);
      }
      break;
  }
}

// Where the wheel is turned, in the window's pixels.
inline QPoint WheelPlace(const Step& s) {
  switch (s.over) {
    case Step::Over::CoarseBar:
      return layout::kCoarseBar.center();
    case Step::Over::FineBar:
      return layout::kFineBar.center();
    case Step::Over::Picture:
      break;
  }
  return layout::kPicture.topLeft() + s.pixel;
}

// The model after the dialog of an Open was answered as the step says,
// with path the path answered and bytes the file's: the text of the box
// that must come up, if one must.
inline std::optional<std::string> OpenOnModel(ViewerModel& model, const Step& s, const std::string& path,
                                              const std::vector<std::uint8_t>& bytes,
                                              const std::string& noSuchFile) {
  switch (s.answer) {
    case Step::Answer::File:
      model.Opened(path, bytes);
      return std::nullopt;
    case Step::Answer::Missing:
      model.OpenFailed(path);
      return "Cannot open \"" + path + "\": " + noSuchFile + ".";
    case Step::Answer::Folder:
      model.OpenFailed(path);
      return "Cannot open \"" + path + "\": it is a folder.";
    case Step::Answer::Cancel:
      model.OpenCancelled();
      return std::nullopt;
    case Step::Answer::NoMemory:
      model.OpenOutOfMemory(path, bytes.size());
      return "Out of memory.";
  }
  return std::nullopt;
}

// The model's frame as Qt paints it into a window's device pixels at the
// window's scale, from the picture's corner in the window: the screen
// pixels of the picture alone.
inline QImage PaintedFrame(const Pixels& pixels, double scale, QPoint corner) {
  const QImage frame(reinterpret_cast<const uchar*>(pixels.data()), 256, 256, 512, QImage::Format_RGB16);
  if (scale == 1) return frame.convertToFormat(QImage::Format_RGB32);
  const auto device = [scale](int logical) { return qRound(logical * scale); };
  const QRect place(QPoint(device(corner.x()), device(corner.y())),
                    QPoint(device(corner.x() + 256) - 1, device(corner.y() + 256) - 1));
  QImage window(place.right() + 2, place.bottom() + 2, QImage::Format_RGB32);
  window.fill(Qt::black);
  window.setDevicePixelRatio(scale);
  {
    QPainter painter(&window);
    painter.translate(corner);
    painter.drawImage(0, 0, frame);
  }
  window.setDevicePixelRatio(1);
  return window.copy(place);
}

}  // namespace testing_support
