// The things a user does with the window, as steps of a random walk: each
// step holds everything it needs, so that a walk can be replayed from a
// fresh window, cut down, and told in words.
#pragma once

#include <QPoint>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "ViewerModel.h"

namespace testing_support {

struct Step {
  enum class Act {
    Open,           // press Open File; the dialog is answered with answer
    Draw,           // press Draw
    TypeWidth,      // click the width field, select all, type text over it
    PasteWidth,     // the same, pasting text
    AppendWidth,    // click the width field, End, type text
    EraseWidthEnd,  // click the width field, End, Backspace
    Tab,
    BackTab,
    EnterInField,  // Enter while the width field has the focus
    BarKey,        // a key on the focused bar
    ClickBar,      // a click on an arrow or beside the thumb
    DragThumb,
    Wheel,
    ClickPicture,
    ClickLabel,
    ClickBackground,
    RestPointer,  // rest the pointer on a pixel until the tooltip comes up
  };
  // The Open dialog's answer; NoMemory is a file whose block cannot be had.
  enum class Answer { File, Missing, Folder, Cancel, NoMemory };
  enum class Press { Click, Enter, Space };         // how a button is pressed
  enum class Over { CoarseBar, FineBar, Picture };  // where the wheel turns

  Act act = Act::Draw;
  Answer answer = Answer::File;
  std::uint32_t fileSize = 0;
  std::uint32_t fileSeed = 0;  // the file's bytes
  Press press = Press::Click;
  std::string text;    // of the width steps, UTF-8
  bool coarse = true;  // which bar
  BarKey key = BarKey::Up;
  BarPart part = BarPart::ArrowBack;
  double along = 0.5;  // where beside the thumb a click lands, or where the thumb is dragged to, 0 to 1
  int moves = 1;       // of a drag
  Over over = Over::Picture;
  QPoint angle;  // of one wheel event, 120 a notch; positive is away from the user, or to the left
  int events = 1;
  bool shift = false;
  QPoint pixel;               // on the picture: clicked, rested on, or under the wheel
  QPoint at;                  // on the window's background
  std::vector<QPoint> looks;  // pixels whose readout is read after the step
};

// A text in double quotes, with its tabs and other control characters
// escaped, so that blanks show.
inline std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '\t') {
      quoted += "\\t";
    } else if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned>(c));
      quoted += code;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

inline std::string Describe(const Step& s) {
  const auto point = [](QPoint p) { return std::to_string(p.x()) + "," + std::to_string(p.y()); };
  const auto percent = [](double along) {
    return std::to_string(static_cast<int>(along * 100 + 0.5)) + " %";
  };
  const std::string bar = s.coarse ? "the coarse bar" : "the fine bar";
  const auto pressed = [&](const char* button) {
    switch (s.press) {
      case Step::Press::Enter:
        return std::string("press Enter on ") + button;
      case Step::Press::Space:
        return std::string("press Space on ") + button;
      case Step::Press::Click:
        break;
    }
    return std::string("click ") + button;
  };
  switch (s.act) {
    case Step::Act::Open:
      switch (s.answer) {
        case Step::Answer::File:
          return pressed("Open File") + " and open a file of " + std::to_string(s.fileSize) +
                 " bytes (bytes of seed " + std::to_string(s.fileSeed) + ")";
        case Step::Answer::Missing:
          return pressed("Open File") + " and answer a file that does not exist";
        case Step::Answer::Folder:
          return pressed("Open File") + " and answer a folder";
        case Step::Answer::Cancel:
          return pressed("Open File") + " and cancel the dialog";
        case Step::Answer::NoMemory:
          return pressed("Open File") + " and open a file of " + std::to_string(s.fileSize) +
                 " bytes for which no memory is to be had";
      }
      break;
    case Step::Act::Draw:
      return pressed("Draw");
    case Step::Act::TypeWidth:
      return s.text.empty() ? "clear the width field" : "type width " + Quoted(s.text);
    case Step::Act::PasteWidth:
      return "paste width " + Quoted(s.text);
    case Step::Act::AppendWidth:
      return "type " + Quoted(s.text) + " at the end of the width";
    case Step::Act::EraseWidthEnd:
      return "erase the width's last character";
    case Step::Act::Tab:
      return "press Tab";
    case Step::Act::BackTab:
      return "press Shift+Tab";
    case Step::Act::EnterInField:
      return "press Enter in the width field";
    case Step::Act::BarKey: {
      static const char* const kKeys[] = {"Up", "Down", "Left", "Right", "PageUp", "PageDown", "Home", "End"};
      return std::string("press ") + kKeys[static_cast<int>(s.key)] + " on " + bar;
    }
    case Step::Act::ClickBar:
      switch (s.part) {
        case BarPart::ArrowBack:
          return "click " + bar + "'s arrow toward the start";
        case BarPart::ArrowOn:
          return "click " + bar + "'s arrow toward the end";
        case BarPart::BesideBack:
          return "click " + bar + " beside the thumb, toward the start (" + percent(s.along) +
                 " of the way there)";
        case BarPart::BesideOn:
          return "click " + bar + " beside the thumb, toward the end (" + percent(s.along) +
                 " of the way there)";
      }
      break;
    case Step::Act::DragThumb:
      return "drag " + bar + "'s thumb to " + percent(s.along) + " of its groove in " +
             std::to_string(s.moves) + (s.moves == 1 ? " move" : " moves");
    case Step::Act::Wheel: {
      std::string turn = s.angle.y() != 0 ? (s.angle.y() > 0 ? "away from you" : "toward you") : "";
      if (s.angle.x() != 0)
        turn += std::string(turn.empty() ? "" : " and ") + (s.angle.x() > 0 ? "left" : "right");
      const std::string where = s.over == Step::Over::CoarseBar ? "the coarse bar"
                                : s.over == Step::Over::FineBar ? "the fine bar"
                                                                : "the picture at " + point(s.pixel);
      return "turn the wheel " + turn + " over " + where + (s.shift ? " with Shift" : "") + ", " +
             std::to_string(s.events) + (s.events == 1 ? " notch" : " notches");
    }
    case Step::Act::ClickPicture:
      return "click the picture at " + point(s.pixel);
    case Step::Act::ClickLabel:
      return "click the label";
    case Step::Act::ClickBackground:
      return "click the window's background at " + point(s.at);
    case Step::Act::RestPointer:
      return "rest the pointer on the picture at " + point(s.pixel) + " until the tooltip shows";
  }
  return "?";
}

// Draws steps at random, from a seed, with more of those that the window's
// state makes interesting: keys where a bar has the focus, widths that draw
// something and some that cannot be read.
class StepMaker {
 public:
  explicit StepMaker(std::uint64_t seed) : random_(seed) {}

  // The next step for a window in the state model says. A rest, which
  // waits out Qt's delay for the tooltip, is taken restsPerMille times in
  // a thousand steps.
  Step Next(const ViewerModel& model, int restsPerMille) {
    Step s;
    const bool barFocused = model.focus == Control::CoarseBar || model.focus == Control::FineBar;
    if (Below(1000) < static_cast<std::uint64_t>(restsPerMille)) {
      s.act = Step::Act::RestPointer;
      s.pixel = AnyPixel();
    } else if (barFocused && Below(100) < 35) {
      s.act = Step::Act::BarKey;
      s.coarse = model.focus == Control::CoarseBar;
      s.key = static_cast<BarKey>(Below(kBarKeys));
    } else {
      MakeOther(s, model);
    }
    const int looks = 1 + static_cast<int>(Below(2));
    for (int i = 0; i < looks; ++i) s.looks.push_back(LookAt(model));
    return s;
  }

 private:
  std::uint64_t Below(std::uint64_t n) { return random_() % n; }
  bool Chance(int percent) { return Below(100) < static_cast<std::uint64_t>(percent); }
  template <typename T, std::size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[Below(N)];
  }
  double Along() { return static_cast<double>(Below(1001)) / 1000; }
  QPoint AnyPixel() { return QPoint(static_cast<int>(Below(256)), static_cast<int>(Below(256))); }

  void MakeOther(Step& s, const ViewerModel& model) {
    // Weights of the acts, in the order of Step::Act; keys for a bar and
    // rests come above.
    static constexpr int kWeights[] = {8, 6, 10, 3, 3, 1, 6, 4, 1, 0, 10, 5, 8, 2, 1, 1, 0};
    int total = 0;
    for (int w : kWeights) total += w;
    int roll = static_cast<int>(Below(static_cast<std::uint64_t>(total)));
    int act = 0;
    while (roll >= kWeights[act]) roll -= kWeights[act++];
    s.act = static_cast<Step::Act>(act);
    if (s.act == Step::Act::EnterInField && model.focus != Control::WidthField) s.act = Step::Act::Tab;

    switch (s.act) {
      case Step::Act::Open:
        s.press = Pressed(model.focus == Control::OpenFile);
        s.answer = Below(10) < 7 ? Step::Answer::File
                                 : Pick({Step::Answer::Missing, Step::Answer::Folder, Step::Answer::Cancel,
                                         Step::Answer::Cancel, Step::Answer::NoMemory});
        s.fileSize = FileSize();
        s.fileSeed = static_cast<std::uint32_t>(Below(1000000));
        break;
      case Step::Act::Draw:
        s.press = Pressed(model.focus == Control::Draw);
        break;
      case Step::Act::TypeWidth:
        s.text = WidthText(false);
        break;
      case Step::Act::PasteWidth:
        s.text = WidthText(true);
        break;
      case Step::Act::AppendWidth:
        s.text = Pick({"0", "1", "5", "F", " ", "-", "x", "00", "8"});
        break;
      case Step::Act::ClickBar:
        s.coarse = Chance(50);
        s.part = static_cast<BarPart>(Below(4));
        s.along = Along();
        break;
      case Step::Act::DragThumb:
        s.coarse = Chance(50);
        // A little past either end of the groove too.
        s.along = -0.05 + 1.1 * Along();
        s.moves = 1 + static_cast<int>(Below(5));
        break;
      case Step::Act::Wheel:
        MakeWheel(s);
        break;
      case Step::Act::ClickPicture:
        s.pixel = AnyPixel();
        break;
      case Step::Act::ClickBackground:
        // Between the coarse bar and the buttons, and right of the label.
        s.at = Chance(50) ? QPoint(292 + static_cast<int>(Below(18)), 70 + static_cast<int>(Below(200)))
                          : QPoint(120 + static_cast<int>(Below(150)), 292 + static_cast<int>(Below(15)));
        break;
      default:
        break;
    }
  }

  Step::Press Pressed(bool focused) {
    if (!focused || Chance(60)) return Step::Press::Click;
    return Chance(50) ? Step::Press::Enter : Step::Press::Space;
  }

  void MakeWheel(Step& s) {
    s.over = static_cast<Step::Over>(Below(3));
    s.events = 1 + static_cast<int>(Below(3));
    const int notch = Chance(50) ? 120 : -120;
    s.pixel = AnyPixel();
    switch (s.over) {
      case Step::Over::CoarseBar:
        s.angle = QPoint(0, notch);
        s.shift = Chance(25);
        break;
      case Step::Over::FineBar:
        // Shift over a bar means a page, which Qt takes from a vertical turn.
        s.shift = Chance(25);
        s.angle = s.shift || Chance(50) ? QPoint(0, notch) : QPoint(notch, 0);
        break;
      case Step::Over::Picture:
        s.shift = Chance(30);
        if (s.shift || Chance(70)) {
          s.angle = Chance(70) ? QPoint(0, notch) : QPoint(notch, 0);
        } else {
          s.angle = QPoint(Chance(50) ? 120 : -120, notch);  // a touchpad, both ways at once
        }
        break;
    }
  }

  std::uint32_t FileSize() {
    switch (Below(14)) {
      case 0:
        return 0;
      case 1:
        return 1 + static_cast<std::uint32_t>(Below(9));
      case 2:
        return static_cast<std::uint32_t>(Below(0x40000));
      case 3:
        return Pick({0x3FFFFu, 0x40000u, 0x40001u, 0x40002u, 0x3FFFEu});
      case 4:
      case 5:
        return 0x40000u + static_cast<std::uint32_t>(Below(0x40000));
      case 6:
        return 0x40000u + static_cast<std::uint32_t>(Below(0x200000));
      case 7:
        return static_cast<std::uint32_t>(Below(0x100000)) | 1u;
      case 8:
        return Pick({0x100000u, 0x3FFFFFu, 0x400000u, 0x400001u, 0x80101u});
      case 9:
        return Chance(90) ? 0x40000u + 256u * static_cast<std::uint32_t>(Below(4096))
                          : Pick({0x1000000u, 0x1000001u, 0x10000FFu});
      default:
        return 0x40000u + static_cast<std::uint32_t>(Below(0x40000)) * 2u;
    }
  }

  // A width text: one that reads as a width most of the time, the rest
  // texts that the field keeps without taking them.
  std::string WidthText(bool pasted) {
    static const char* const kSpecial[] = {
        "0",    "1",    "2",      "3",           "127",  "128",   "129",     "240",        "255", "256",
        "257",  "300",  "512",    "1000",        "4096", "65536", "1048576", "2147483647", "-1",  "-2",
        "-240", "-256", "-65536", "-2147483648", "+240", "+0",    "-0",      "00240"};
    static const char* const kOutOfRange[] = {"2147483648",          "-2147483649", "4294967296",
                                              "99999999999",         "$100000000",  "0x1FFFFFFFF",
                                              "18446744073709551616"};
    static const char* const kUnreadable[] = {
        "",      "240 ", "2 40", "abc",  "12a",  "1e3",  "$",  "0x",  "x",   "X",     "+",   "-",  "-$10",
        "+0x10", "$-5",  "0x+5", "$ F0", "0x 1", "0y10", "$G", "--1", "+-1", "0b101", "1.0", "#F0"};
    static const char* const kPastedOnly[] = {"\t240",
                                              "240\t",
                                              " \t240",
                                              "\xEF\xBC\x92\xEF\xBC\x94\xEF\xBC\x90",
                                              "\xD9\xA2\xD9\xA4\xD9\xA0",
                                              "\xE2\x88\x92"
                                              "5",
                                              "\xC2\xA0"
                                              "240",
                                              "24\xE2\x80\x8B"
                                              "0"};
    std::string text;
    switch (Below(20)) {
      case 0:
      case 1:
      case 2:
      case 3:
      case 4:
      case 5:
      case 6:
        text = std::to_string(1 + Below(300));
        break;
      case 7:
      case 8:
      case 9:
        text = Pick(kSpecial);
        break;
      case 10:
        text = Pick(kOutOfRange);
        break;
      case 11:
      case 12:
      case 13:
        text = HexText();
        break;
      case 14:
      case 15:
        text = Pick(kUnreadable);
        break;
      case 16:
        text = std::string(1 + Below(3), ' ') + (Chance(50) ? HexText() : std::to_string(Below(400)));
        break;
      case 17:
        text = std::to_string(-static_cast<int>(Below(300)));
        break;
      default:
        text = pasted ? Pick(kPastedOnly) : std::to_string(Below(257));
        break;
    }
    return text;
  }

  std::string HexText() {
    static const char* const kPrefixes[] = {"$", "0x", "0X", "x", "X"};
    static const std::uint32_t kValues[] = {0xF0u,       0x100u,      0x80u,       0x1u,        0x0u,
                                            0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 0xFFFFFF10u, 0x100000u};
    const std::uint32_t value = Chance(60) ? static_cast<std::uint32_t>(Below(0x130)) : Pick(kValues);
    char digits[16];
    std::snprintf(digits, sizeof digits, Chance(50) ? "%X" : "%x", static_cast<unsigned>(value));
    std::string text = Pick(kPrefixes);
    if (Chance(15)) text += "000";
    return text + digits;
  }

  // A pixel to read, often at a column where one row width ends.
  QPoint LookAt(const ViewerModel& model) {
    QPoint p = AnyPixel();
    if (Chance(40)) {
      const int written = static_cast<int>(std::clamp<std::int32_t>(model.rowWidth, 0, 256));
      const int columns[] = {0, 255, written - 1, written, written + 1};
      p.setX(std::clamp(Pick(columns), 0, 255));
    }
    if (Chance(20)) p.setY(Chance(50) ? 0 : 255);
    return p;
  }

  std::mt19937_64 random_;
};

}  // namespace testing_support
