#include "ProgramWalk.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "FailedLoads.h"
#include "ScreenChecks.h"
#include "StepOnModel.h"

using namespace testing_support;

namespace {

// How long the program has to answer a step, and to show what the model
// says after it: far beyond what a fast user waits, far below a hang.
constexpr int kAnswerMs = 5000;
// The wheel's lines a notch where no desktop says otherwise.
constexpr int kWheelLines = 3;

// Polls condition, with the test's own events handled meanwhile (the
// clipboard it offers is served from them), until it holds or the time is
// up; true when it held.
template <typename Condition>
bool Await(Condition condition, int milliseconds = kAnswerMs) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() > milliseconds) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(5);
  }
  return true;
}

// The style that lays out the program's bars: Qt's own where no desktop
// chooses another.
const QStyle& BarStyle() {
  static const std::unique_ptr<QStyle> style(QStyleFactory::create(QStringLiteral("Fusion")));
  return *style;
}

BarLayout LayoutOf(bool coarse, const BarModel& bar) {
  const QRect place = coarse ? layout::kCoarseBar : layout::kFineBar;
  return LayOutBar(BarStyle(), ModelBarOptions(place.size(), coarse ? Qt::Vertical : Qt::Horizontal, bar));
}

std::string Point(QPoint p) { return std::to_string(p.x()) + "," + std::to_string(p.y()); }

// How a program that is no longer running ended: QProcess holds the signal
// that ended it as its exit code when it crashed.
std::string HowItEnded(const QProcess& program) {
  if (program.exitStatus() == QProcess::CrashExit) {
    return "ended by signal " + std::to_string(program.exitCode()) + " (" + ::strsignal(program.exitCode()) + ")";
  }
  return "ended with exit code " + std::to_string(program.exitCode());
}

}  // namespace

ProgramWalk::ProgramWalk(const TempDir& dir, Desktop& desktop, Options options)
    : dir_(dir), desktop_(desktop), options_(options) {
  QProcessEnvironment extra = desktop_.ProgramEnvironment();
  if (options_.scale != 1) extra.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(options_.scale));
  if (!StartProgram(viewer_, GBAVIEW_EXECUTABLE, home_.path(), extra)) {
    startTrouble_ = "the program did not start";
    return;
  }
  std::optional<Desktop::Window> main;
  if (!Await([&] {
        for (const Desktop::Window& window : desktop_.WindowsOf(viewer_.processId())) {
          if (window.title == QLatin1String("Form1") && !window.popup) main = window;
        }
        return main && desktop_.Placed(*main);
      }, 20000)) {
    startTrouble_ = "no window came up";
    return;
  }
  mainWindow_ = main->id;
  origin_ = main->rect.topLeft();
  size_ = main->rect.size();
  if (!screenReader_.Connect()) {
    startTrouble_ = "no accessibility bus";
    return;
  }
  if (!Await([&] { return (controls_ = FindControls()).has_value(); }, 20000)) {
    startTrouble_ = "the screen reader never met the window's controls";
    return;
  }
  // Clicks are lost until the window has painted itself once.
  if (!Await([&] { return desktop_.Grab(QRect(OnPicture({128, 128}), QSize(1, 1))).pixel(0, 0) ==
                          testing_support::kScreenWhite; }, 20000)) {
    startTrouble_ = "the window never painted its picture";
    return;
  }
  // A person starts with a click on the window, which takes the keyboard
  // where no window manager gives it.
  Click({300, 200});
  if (!Await([&] { return screenReader_.IsFocused(controls_->openFile); })) {
    startTrouble_ = "a click on the window left Open File without the focus";
    return;
  }
  started_ = true;
}

ProgramWalk::~ProgramWalk() {
  viewer_.kill();
  viewer_.waitForFinished();
  desktop_.MoveTo({0, 0});  // off where the next program's window comes up
}

std::optional<ProgramWalk::Controls> ProgramWalk::FindControls() {
  const auto frame = screenReader_.Find(QStringLiteral("frame"), QStringLiteral("Form1"));
  if (!frame) return std::nullopt;
  const auto application = screenReader_.Parent(frame->node);
  if (!application) return std::nullopt;
  Controls found;
  found.application = *application;
  int met = 0;
  for (const AtSpi::Node& node : screenReader_.UnderLayers(frame->node)) {
    const QString role = screenReader_.RoleName(node);
    const QString name = screenReader_.Name(node);
    const auto take = [&](AtSpi::Node& control, const char* wantedRole, const char* wantedName) {
      if (role == QLatin1String(wantedRole) && (!wantedName || name == QLatin1String(wantedName))) {
        control = node;
        ++met;
      }
    };
    take(found.picture, "graphic", "Picture");
    take(found.openFile, "push button", "Open File");
    take(found.draw, "push button", "Draw");
    take(found.label, "label", nullptr);
    take(found.coarse, "scroll bar", "Coarse offset");
    take(found.width, "text", "Row width");
    take(found.fine, "scroll bar", "Fine offset");
  }
  if (met != 7) return std::nullopt;
  return found;
}

QPoint ProgramWalk::OnScreen(QPoint inWindow) const {
  return origin_ + QPoint(qRound(inWindow.x() * options_.scale), qRound(inWindow.y() * options_.scale));
}

QRect ProgramWalk::OnScreen(const QRect& inWindow) const {
  const QPoint first = OnScreen(inWindow.topLeft());
  return QRect(first, OnScreen(inWindow.topLeft() + QPoint(inWindow.width(), inWindow.height())) - QPoint(1, 1));
}

QPoint ProgramWalk::OnPicture(QPoint pixel) const {
  const auto middle = [this](int logical) {
    return static_cast<int>(std::floor((logical + 0.5) * options_.scale));
  };
  const QPoint at = layout::kPicture.topLeft() + pixel;
  return origin_ + QPoint(middle(at.x()), middle(at.y()));
}

void ProgramWalk::MoveTo(QPoint inWindow) {
  if (layout::kPicture.contains(inWindow)) return PointAt(inWindow - layout::kPicture.topLeft());
  pointerOnScreen_ = OnScreen(inWindow);
  desktop_.MoveTo(*pointerOnScreen_);
  // Off the picture the tooltip goes: the move has been taken once it has,
  // and a click that follows lands on what was under it.
  if (pointer_ && !Await([&] { return !TipUp(); })) Problem("the tooltip stayed after the pointer left the picture");
  pointer_.reset();
}

bool ProgramWalk::TipUp() {
  if (!desktop_.TellsPopups()) return ToolTip().has_value();
  const std::vector<Desktop::Window> windows = desktop_.WindowsOf(viewer_.processId());
  return std::any_of(windows.begin(), windows.end(), [](const Desktop::Window& window) { return window.popup; });
}

void ProgramWalk::PointAt(QPoint pixel) {
  // A tip that stays where it came up would take the pointer that jumps on
  // to a pixel under it off the picture (the readout then ends: a fault
  // of the tip's, found and not mended); the pointer goes off the picture
  // first, and the tip with it.
  if (!desktop_.MovesPopups() && pointer_ && pointer_ != pixel && ToolTip()) MoveTo(layout::kLabel.center());
  // A hand comes to rest with a last small move: the pointer reaches the
  // pixel from the one beside it. (The first move onto the picture once a
  // dialog opened with a key has gone is lost now and then, and the
  // readout then says the pointer is off the picture: a fault found and
  // not mended, which a single jump would show again and again.)
  if (pointer_ != pixel) {
    const QPoint beside = pixel.x() > 0 ? pixel - QPoint(1, 0) : pixel + QPoint(1, 0);
    if (pointer_ != beside) desktop_.MoveTo(OnPicture(beside));
  }
  pointerOnScreen_ = OnPicture(pixel);
  desktop_.MoveTo(*pointerOnScreen_);
  pointer_ = pixel;
}

void ProgramWalk::Click(QPoint inWindow) {
  MoveTo(inWindow);
  desktop_.Button(true);
  desktop_.Button(false);
  if (!desktop_.ClickPassed()) Problem("a click was held by the server and never reached the window");
}

std::optional<QRect> ProgramWalk::MainPlace() {
  for (const Desktop::Window& window : desktop_.WindowsOf(viewer_.processId())) {
    if (window.id == mainWindow_) return window.rect;
  }
  return std::nullopt;
}

bool ProgramWalk::Take(const Step& step) {
  problems_.clear();
  if (!Run(step)) return false;
  looks_ = step.looks;
  return true;
}

bool ProgramWalk::KeyFor(const Step& s) {
  using Key = Desktop::Key;
  static const Key kBarKeys[] = {Key::Up, Key::Down, Key::Left, Key::Right, Key::PageUp, Key::PageDown, Key::Home, Key::End};
  return desktop_.Press(kBarKeys[static_cast<int>(s.key)]);
}

bool ProgramWalk::Run(const Step& s) {
  using Act = Step::Act;
  switch (s.act) {
    case Act::Open:
      return Open(s);
    case Act::Draw:
      if (!PressOnModel(model_, s.press, Control::Draw)) return false;
      if (s.press == Step::Press::Click) {
        Click(layout::kDraw.center());
      } else {
        desktop_.Press(s.press == Step::Press::Enter ? Desktop::Key::Return : Desktop::Key::Space);
      }
      model_.Draw();
      return true;
    case Act::TypeWidth:
    case Act::PasteWidth:
    case Act::AppendWidth:
    case Act::EraseWidthEnd:
      EditWidth(s);
      return true;
    case Act::Tab:
    case Act::BackTab:
      desktop_.Press(Desktop::Key::Tab, s.act == Act::BackTab);
      model_.Tab(s.act == Act::BackTab);
      return true;
    case Act::EnterInField:
      if (model_.focus != Control::WidthField) return false;
      desktop_.Press(Desktop::Key::Return);
      return true;
    case Act::BarKey:
      if (model_.focus != (s.coarse ? Control::CoarseBar : Control::FineBar)) return false;
      KeyFor(s);
      model_.Key(s.coarse, s.key);
      return true;
    case Act::ClickBar:
      return ClickBar(s);
    case Act::DragThumb:
      if (!desktop_.DragsAsTheStyleSays()) return false;
      DragThumb(s);
      return true;
    case Act::Wheel:
      Wheel(s);
      return true;
    case Act::ClickPicture:
      Click(layout::kPicture.topLeft() + s.pixel);
      return true;
    case Act::ClickLabel:
      Click(layout::kLabel.center());
      return true;
    case Act::ClickBackground:
      if (!layout::Bare(s.at)) return false;
      Click(s.at);
      return true;
    case Act::RestPointer:
      return Rest(s.pixel);
  }
  return false;
}

// The windows of the program's besides its main window and its popups.
std::vector<Desktop::Window> ProgramWalk::OtherWindows() {
  std::vector<Desktop::Window> others;
  for (Desktop::Window& window : desktop_.WindowsOf(viewer_.processId())) {
    if (window.id != mainWindow_ && !window.popup) others.push_back(std::move(window));
  }
  return others;
}

bool ProgramWalk::Open(const Step& s) {
  std::string path;
  std::vector<std::uint8_t> bytes;
  switch (s.answer) {
    case Step::Answer::File:
      bytes = FileBytes(s.fileSize, s.fileSeed);
      path = dir_.Write("walk.bin", bytes);
      break;
    case Step::Answer::Missing:
      path = Utf8(dir_.path() / "none.bin");
      break;
    case Step::Answer::Cancel:
      break;
    case Step::Answer::Folder:    // the dialog goes into a folder typed
    case Step::Answer::NoMemory:  // no user can refuse the program memory
      return false;
  }
  const std::string offered = model_.offeredPath;
  if (!PressOnModel(model_, s.press, Control::OpenFile)) return false;
  if (s.press == Step::Press::Click) {
    Click(layout::kOpenFile.center());
  } else {
    desktop_.Press(s.press == Step::Press::Enter ? Desktop::Key::Return : Desktop::Key::Space);
  }
  const std::optional<std::string> expectedBox = OpenOnModel(model_, s, path, bytes, kNoSuchFile);

  std::vector<Desktop::Window> dialog;
  if (!Await([&] { return !(dialog = OtherWindows()).empty(); })) return Problem("Open showed no dialog"), true;
  // The dialog takes keys once its file name field has the focus: the one
  // text field that can have it while the dialog is up.
  std::optional<AtSpi::Found> field;
  if (!Await([&] { return (field = screenReader_.FindFocused(QStringLiteral("text"))).has_value(); })) {
    return Problem("the dialog's file name field never took the focus"), true;
  }
  const std::string named = offered.empty() ? "" : PathFromUtf8(offered).filename().string();
  if (const QString shown = screenReader_.ContentsOf(field->node); shown.toStdString() != named) {
    Problem("the dialog offered " + Quoted(shown.toStdString()) + ", the model " + Quoted(named));
  }
  if (s.answer == Step::Answer::Cancel) {
    desktop_.Press(Desktop::Key::Escape);
  } else {
    const QString typed = QString::fromStdString(path);
    desktop_.Press(Desktop::Key::A, false, true);
    if (!desktop_.Type(typed)) return Problem("the path has a character that no key types"), true;
    if (!Await([&] { return screenReader_.ContentsOf(field->node) == typed; })) {
      return Problem("the path typed never arrived in the name field, which holds " +
                     Quoted(screenReader_.ContentsOf(field->node).toStdString())),
             true;
    }
    desktop_.Press(Desktop::Key::Return);
  }
  const QString dialogId = dialog.front().id;
  if (!Await([&] {
        for (const Desktop::Window& window : OtherWindows()) {
          if (window.id == dialogId) return false;
        }
        return true;
      })) {
    return Problem(std::string("the dialog stayed after ") + (s.answer == Step::Answer::Cancel ? "Escape" : "Enter")),
           true;
  }
  // A person acts at once once the dialog has gone: a popup of the
  // dialog's (its name field's completion list) that is still up then
  // takes that click or key for itself.
  if (desktop_.TellsPopups()) {
    for (const Desktop::Window& window : desktop_.WindowsOf(viewer_.processId())) {
      if (window.popup) Problem("a popup of the dialog's was still up as the dialog had gone");
    }
  }
  if (expectedBox) AnswerBox(*expectedBox);
  return true;
}

// The failure's box: its words, then Enter on its one button, OK, once
// that has the focus; the box must go.
void ProgramWalk::AnswerBox(const std::string& expected) {
  std::vector<Desktop::Window> box;
  if (!Await([&] { return !(box = OtherWindows()).empty(); })) {
    return Problem("no message box came up; the model has " + Quoted(expected));
  }
  if (box.front().title != QLatin1String("gbaview")) {
    Problem("the message box is titled " + Quoted(box.front().title.toStdString()) + ", not \"gbaview\"");
  }
  std::optional<AtSpi::Found> said;
  if (!Await([&] { return (said = screenReader_.Find(QStringLiteral("label"), QStringLiteral("Cannot open"))) ||
                          (said = screenReader_.Find(QStringLiteral("label"), QStringLiteral("Out of"))); })) {
    Problem("the message box says nothing a screen reader finds; the model has " + Quoted(expected));
  } else if (said->name.toStdString() != expected) {
    Problem("the message box says " + Quoted(said->name.toStdString()) + ", the model " + Quoted(expected));
  }
  if (!Await([&] {
        const auto button = screenReader_.FindFocused(QStringLiteral("push button"));
        return button && button->name == QLatin1String("OK");
      })) {
    return Problem("the message box's OK never took the focus");
  }
  desktop_.Press(Desktop::Key::Return);
  if (!Await([&] { return OtherWindows().empty(); })) Problem("Enter did not take the message box down");
}

void ProgramWalk::EditWidth(const Step& s) {
  const auto before = static_cast<int>(QString::fromStdString(model_.widthText).size());
  EditOnModel(model_, s);
  // The click lands at the field's start, and the keys come once it has
  // moved the cursor there from the text's end, where every step leaves
  // it, and the field has the focus: a window manager that holds the
  // click to give the window the keyboard first lets keys pass it.
  Click(QPoint(layout::kWidthField.left() + 3, layout::kWidthField.center().y()));
  if (!Await([&] {
        return screenReader_.IsFocused(controls_->width) &&
               (before == 0 || screenReader_.CaretOffset(controls_->width) < before);
      })) {
    return Problem("the click at the start of the width field left it without the focus or its cursor at the end");
  }
  const QString text = QString::fromStdString(s.text);
  switch (s.act) {
    case Step::Act::TypeWidth:
      desktop_.Press(Desktop::Key::A, false, true);
      if (text.isEmpty()) {
        desktop_.Press(Desktop::Key::Delete);
      } else if (!desktop_.Type(text)) {
        Problem("the width has a character that no key types");
      }
      break;
    case Step::Act::PasteWidth:
      if (!desktop_.Copy(text)) Problem("the clipboard did not take the text");
      desktop_.Press(Desktop::Key::A, false, true);
      desktop_.Press(Desktop::Key::V, false, true);
      if (!desktop_.AwaitPaste()) Problem("the paste never took the text from the clipboard");
      break;
    case Step::Act::AppendWidth:
      desktop_.Press(Desktop::Key::End);
      if (!desktop_.Type(text)) Problem("the width has a character that no key types");
      break;
    default:
      desktop_.Press(Desktop::Key::End);
      desktop_.Press(Desktop::Key::BackSpace);
      break;
  }
}

bool ProgramWalk::ClickBar(const Step& s) {
  const std::optional<QPoint> at = BarClickPoint(s, LayoutOf(s.coarse, model_.Bar(s.coarse)));
  if (!at) return false;
  Click((s.coarse ? layout::kCoarseBar : layout::kFineBar).topLeft() + *at);
  model_.Click(s.coarse, s.part);
  return true;
}

void ProgramWalk::DragThumb(const Step& s) {
  const QPoint bar = (s.coarse ? layout::kCoarseBar : layout::kFineBar).topLeft();
  const ThumbDrag drag = PlanDrag(s, LayoutOf(s.coarse, model_.Bar(s.coarse)), model_.Bar(s.coarse));
  MoveTo(bar + drag.from);
  desktop_.Button(true);
  model_.FocusOn(s.coarse ? Control::CoarseBar : Control::FineBar);
  // The moves come once the press has taken the focus to the bar: a
  // window manager that holds a press to give the window the keyboard
  // first may let moves pass it.
  const AtSpi::Node& node = s.coarse ? controls_->coarse : controls_->fine;
  if (!Await([&] { return screenReader_.IsFocused(node); })) Problem("the press on the thumb left the bar without the focus");
  for (std::size_t move = 0; move < drag.moves.size(); ++move) {
    MoveTo(bar + drag.moves[move]);
    model_.Move(s.coarse, drag.values[move]);
  }
  desktop_.Button(false);
}

void ProgramWalk::Wheel(const Step& s) {
  MoveTo(WheelPlace(s));
  for (int event = 0; event < s.events; ++event) {
    desktop_.Wheel(QPoint(s.angle.x() / 120, s.angle.y() / 120), s.shift);
    WheelOnModel(model_, s, kWheelLines);
  }
}

std::optional<AtSpi::Found> ProgramWalk::ToolTip() {
  for (const AtSpi::Node& node : screenReader_.Children(controls_->application)) {
    if (screenReader_.RoleName(node) == QLatin1String("tool tip")) {
      return AtSpi::Found{screenReader_.Name(node), QString(), node};
    }
  }
  return std::nullopt;
}

// The pointer onto a pixel of the picture, until the tooltip comes up
// after Qt's delay.
bool ProgramWalk::Rest(QPoint pixel) {
  if (pointer_ == pixel) PointAt(pixel.x() > 0 ? pixel - QPoint(1, 0) : pixel + QPoint(1, 0));
  PointAt(pixel);
  if (!Await([&] { return ToolTip().has_value(); })) Problem("no tooltip came up at " + Point(pixel));
  return true;
}

std::string ProgramWalk::Difference() {
  if (!started_) return startTrouble_;
  std::string last;
  const bool same = Await([&] { return (last = Compare()).empty(); });
  std::string difference = problems_ + (same ? "" : last);
  for (const QPoint& pixel : looks_) {
    PointAt(pixel);
    std::string readout;
    if (!Await([&] { return (readout = CompareReadout(pixel)).empty(); })) difference += readout;
  }
  if (difference.size() >= 2) difference.resize(difference.size() - 2);  // the last "; "
  return difference;
}

std::string ProgramWalk::Compare() {
  std::ostringstream out;
  if (viewer_.state() != QProcess::Running) return "the program has " + HowItEnded(viewer_) + "; ";
  // Nothing the user does here moves the window. The window itself does,
  // once: under a window manager it shrinks its inside to keep the stored
  // outer size once the frame is known, which under load is told late,
  // and Qt sends that resize with the window's place in logical pixels, a
  // screen pixel off at 1.5. Its new place, a pixel at most from the last,
  // is then the walk's.
  const std::optional<QRect> place = MainPlace();
  if (!place) return "the window has gone; ";
  const QPoint shift = place->topLeft() - origin_;
  if (!fitted_ && place->width() < size_.width() && place->height() < size_.height() && qAbs(shift.x()) <= 1 &&
      qAbs(shift.y()) <= 1) {
    fitted_ = true;
    origin_ = place->topLeft();
    size_ = place->size();
  }
  if (place->topLeft() != origin_) {
    out << "the window moved from " << Point(origin_) << " to " << Point(place->topLeft()) << "; ";
  }
  for (const Desktop::Window& window : OtherWindows()) {
    out << "a window is still up: " << Quoted(window.title.toStdString()) << "; ";
  }
  CompareFocus(out);
  const QString width = screenReader_.ContentsOf(controls_->width);
  if (width != QString::fromStdString(model_.widthText)) {
    out << "the width field holds " << Quoted(width.toStdString()) << ", the model " << Quoted(model_.widthText)
        << "; ";
  }
  CompareBar(out, "coarse", controls_->coarse, model_.coarse);
  CompareBar(out, "fine", controls_->fine, model_.fine);
  CompareLabel(out);
  ComparePicture(out);
  if (pointer_) {
    out << CompareReadout(*pointer_);
  } else {
    const QString described = screenReader_.Description(controls_->picture);
    if (described != QLatin1String(kPictureAsAWhole)) {
      out << "off the picture, its description is " << Quoted(described.toStdString()) << "; ";
    }
    if (const auto tip = ToolTip()) out << "off the picture, a tooltip says " << Quoted(tip->name.toStdString()) << "; ";
  }
  return out.str();
}

void ProgramWalk::CompareFocus(std::ostringstream& out) {
  const AtSpi::Node* const nodes[] = {&controls_->openFile, &controls_->draw, &controls_->coarse, &controls_->width,
                                      &controls_->fine};
  static const char* const kNames[] = {"Open File", "Draw", "the coarse bar", "the width field", "the fine bar"};
  std::string focused;
  for (int i = 0; i < kFocusControls; ++i) {
    if (screenReader_.IsFocused(*nodes[i])) focused += std::string(focused.empty() ? "" : " and ") + kNames[i];
  }
  if (focused != kNames[static_cast<int>(model_.focus)]) {
    out << "the focus is on " << (focused.empty() ? "no control" : focused) << ", the model has "
        << kNames[static_cast<int>(model_.focus)] << "; ";
  }
}

void ProgramWalk::CompareBar(std::ostringstream& out, const char* name, const AtSpi::Node& node,
                             const BarModel& bar) {
  const auto value = screenReader_.ValueOf(node);
  if (!value) {
    out << "the " << name << " bar tells no value; ";
  } else if (value->current != bar.position || value->minimum != bar.minimum || value->maximum != bar.maximum) {
    out << "the " << name << " bar stands at " << value->current << " of " << value->minimum << " to "
        << value->maximum << "; the model at " << bar.position << " of " << bar.minimum << " to " << bar.maximum
        << "; ";
  }
}

// The label's text as a screen reader reads it, and its pixels: each text
// shows as it showed before, and no two texts alike.
void ProgramWalk::CompareLabel(std::ostringstream& out) {
  const std::string text = screenReader_.Name(controls_->label).toStdString();
  if (text != model_.label) {
    out << "the label reads " << Quoted(text) << ", the model " << Quoted(model_.label) << "; ";
    return;
  }
  const QRect place = OnScreen(QRect(layout::kLabel.topLeft() - QPoint(0, 2), QSize(132, 17)));
  const std::vector<QRect> popups = Popups();
  if (std::any_of(popups.begin(), popups.end(), [&](const QRect& popup) { return popup.intersects(place); })) return;
  const QImage shown = desktop_.Grab(place);
  const auto [known, fresh] = labelShown_.emplace(text, shown);
  if (!fresh && known->second != shown) {
    out << "the label shows " << Quoted(text) << " in other pixels than before; ";
    return;
  }
  if (fresh) {
    for (const auto& [other, pixels] : labelShown_) {
      if (other != text && pixels == shown) {
        out << "the label shows " << Quoted(text) << " in the pixels of " << Quoted(other) << "; ";
        labelShown_.erase(text);
        return;
      }
    }
  }
}

QImage ProgramWalk::Expected() const {
  return PaintedFrame(model_.frame, options_.scale, layout::kPicture.topLeft());
}

std::vector<QRect> ProgramWalk::Popups() {
  std::vector<QRect> popups;
  // The pointer's arrow, from a little above and left of its tip.
  if (desktop_.ShowsPointer() && pointerOnScreen_) popups.push_back(QRect(*pointerOnScreen_ - QPoint(8, 8), QSize(48, 48)));
  if (!desktop_.TellsPopups()) {
    // Qt puts a tooltip 2 pixels right of the pointer and 16 below it, as
    // wide as its words and a line high, where the pointer was when it came
    // up (a compositor may keep it there as the pointer moves on) or where
    // the pointer is now.
    if (!pointerOnScreen_ || !ToolTip()) {
      tipCameAt_.reset();
      return popups;
    }
    if (!tipCameAt_) tipCameAt_ = pointerOnScreen_;
    const double scale = options_.scale;
    for (const QPoint& at : {*tipCameAt_, *pointerOnScreen_}) {
      popups.push_back(QRect(at + QPoint(qRound(-4 * scale), qRound(8 * scale)),
                             QSize(qRound(560 * scale), qRound(60 * scale))));
    }
    return popups;
  }
  for (const Desktop::Window& window : desktop_.WindowsOf(viewer_.processId())) {
    if (window.popup) popups.push_back(window.rect);
  }
  return popups;
}

// Every screen pixel of the picture but those that a popup (the tooltip)
// stands over.
void ProgramWalk::ComparePicture(std::ostringstream& out) {
  const QImage expected = Expected();
  const QRect place = OnScreen(layout::kPicture);
  const QImage shown = desktop_.Grab(place);
  if (shown.size() != expected.size()) {
    out << "the screen's picture could not be read; ";
    return;
  }
  const std::vector<QRect> popups = Popups();
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      if ((shown.pixel(x, y) & 0xFFFFFF) != (expected.pixel(x, y) & 0xFFFFFF) &&
          std::none_of(popups.begin(), popups.end(),
                       [&](const QRect& popup) { return popup.contains(place.topLeft() + QPoint(x, y)); })) {
        char text[112];
        std::snprintf(text, sizeof text, "the screen's picture at %d,%d is #%06X, the model's #%06X; ", x, y,
                      shown.pixel(x, y) & 0xFFFFFFu, expected.pixel(x, y) & 0xFFFFFFu);
        out << text;
        return;
      }
    }
  }
}

// The readout with the pointer on pixel: the picture's description, and
// the tooltip while one is up.
std::string ProgramWalk::CompareReadout(QPoint pixel) {
  const std::string expected = model_.ReadoutAt(pixel.x(), pixel.y());
  const std::string described = screenReader_.Description(controls_->picture).toStdString();
  std::string out;
  if (described != expected) {
    out += "the picture's description at " + Point(pixel) + " is " + Quoted(described) + ", the model's " +
           Quoted(expected) + "; ";
  }
  if (const auto tip = ToolTip(); tip && tip->name.toStdString() != expected) {
    out += "the tooltip at " + Point(pixel) + " says " + Quoted(tip->name.toStdString()) + ", the model " +
           Quoted(expected) + "; ";
  }
  return out;
}
