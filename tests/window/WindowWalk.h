// A walk of the real window beside the model of tests/support: each step
// taken on both, through the input a user gives (QTest's keys, pointer
// moves, clicks and drags, and wheel events, all given to the window as the
// window system gives them, so that Qt finds the control under the pointer
// or with the focus; the Open dialog answered as a person would), then the
// window compared with the model: the picture as the bitmap holds it and as
// it was last painted, the label, both bars, the width field, the focus,
// the view's state, any message box, and the readout of a few pixels.
#pragma once

#include <QAccessible>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>

#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "FailedLoads.h"
#include "StepOnModel.h"
#include "TempDir.h"
#include "ViewerModel.h"
#include "WalkInput.h"
#include "WalkSteps.h"
#include "WindowHelpers.h"

namespace testing_support {

// The title the failure box carries: the executable's file name up to its
// first full stop, all but its first character in lower case.
inline QString ProgramTitle() {
  const QString name =
      QFileInfo(QCoreApplication::applicationFilePath()).fileName().section(QLatin1Char('.'), 0, 0);
  return name.left(1) + name.mid(1).toLower();
}

inline std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
  return text;
}

// The window and the model side by side, taken through the same steps.
class WindowWalk {
 public:
  // With no input given, QTest's on Qt's offscreen platform.
  explicit WindowWalk(const TempDir& dir, WalkInput* input = nullptr)
      : dir_(dir), input_(input ? input : &offscreen_) {
    form_ = std::make_unique<TForm1>();
    form_->show();
    started_ = QTest::qWaitForWindowActive(form_.get());
    labelLeft_ = form_->Label1->x();
    if (!input_->RealDialog()) {
      form_->OpenDialog1->SetRunnerForTesting(
          [this](const TOpenDialog& dialog) { return AnswerDialog(dialog); });
    }
  }
  ~WindowWalk() {
    // A tooltip of this window's picture is not to be met by the next one.
    // (One that stays up shows in the next walk's readouts.)
    QToolTip::hideText();
    static_cast<void>(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
  }
  WindowWalk(const WindowWalk&) = delete;
  WindowWalk& operator=(const WindowWalk&) = delete;

  bool Started() const { return started_; }
  // What the window should show now, for the maker of the next step.
  const ViewerModel& Model() const { return model_; }

  // Takes a step on the window and on the model; false when it cannot be
  // taken in the window's state (a key for a bar that has no focus, a
  // click beside a thumb that stands at the end), and then nothing is done.
  bool Take(const Step& step) {
    problems_.clear();
    std::optional<ShownMessage> box;
    std::optional<std::string> expectedBox;
    bool taken = true;
    // Any box that comes up is answered, and told if it was not expected.
    box = AnswerMessageBox([&] { taken = Run(step, expectedBox); });
    if (!taken) return false;
    if (expectedBox) {
      if (!box) {
        problems_ += "no message box came up; the model has " + Quoted(*expectedBox) + "; ";
      } else if (box->text.toStdString() != *expectedBox || box->title != ProgramTitle() ||
                 box->icon != QMessageBox::Critical || box->buttons != 1) {
        problems_ += "the message box says " + Quoted(box->text.toStdString()) + " titled " +
                     Quoted(box->title.toStdString()) + " with " + std::to_string(box->buttons) +
                     " buttons; the model has " + Quoted(*expectedBox) + " titled " +
                     Quoted(ProgramTitle().toStdString()) + " with one, OK, and the stop icon; ";
      }
    } else if (box) {
      problems_ += "a message box came up: " + Quoted(box->text.toStdString()) + "; ";
    }
    // Qt's offscreen platform has no window manager to give the activation
    // back to the window once a box (or the load's progress) has gone; it
    // is given back here as one would. A real system must give it back.
    if (!form_->isActiveWindow()) {
      if (!input_->GivesActivationBack()) form_->activateWindow();
      if (!QTest::qWaitForWindowActive(form_.get())) problems_ += "the window did not become active again; ";
    }
    // What a user's next step meets: the events this one left are handled.
    input_->Settle();
    looks_ = step.looks;
    return true;
  }

  // Where the window differs from the model after the last step, in words;
  // empty when it shows what the model says.
  std::string Difference() {
    std::ostringstream out;
    out << problems_ << input_->Trouble();
    if (QWidget* modal = QApplication::activeModalWidget()) {
      out << "a modal window is still up: " << modal->windowTitle().toStdString() << "; ";
    }
    if (form_->windowTitle() != QLatin1String("Form1"))
      out << "the caption is " << form_->windowTitle().toStdString() << "; ";
    CompareFocus(out);
    if (form_->Edit1->text() != QString::fromStdString(model_.widthText)) {
      out << "the width field holds " << Quoted(form_->Edit1->text().toStdString()) << ", the model "
          << Quoted(model_.widthText) << "; ";
    }
    CompareView(out);
    CompareBar(out, "coarse", *form_->ScrollBar1, model_.coarse);
    CompareBar(out, "fine", *form_->ScrollBar2, model_.fine);
    if (form_->Label1->text().toStdString() != model_.label) {
      out << "the label reads " << Quoted(form_->Label1->text().toStdString()) << ", the model "
          << Quoted(model_.label) << "; ";
    }
    // It sizes itself to its text, keeping its left edge.
    if (form_->Label1->x() != labelLeft_ || form_->Label1->width() < form_->Label1->sizeHint().width()) {
      out << "the label stands from " << form_->Label1->x() << " with a width of " << form_->Label1->width()
          << ", not from " << labelLeft_ << " with " << form_->Label1->sizeHint().width()
          << " for its text; ";
    }
    ComparePicture(out);
    CompareReadouts(out);
    std::string difference = out.str();
    if (difference.size() >= 2) difference.resize(difference.size() - 2);  // the last "; "
    return difference;
  }

 private:
  // The step on the window, and the same on the model.
  bool Run(const Step& s, std::optional<std::string>& expectedBox) {
    using Act = Step::Act;
    switch (s.act) {
      case Act::Open:
        return Open(s, expectedBox);
      case Act::Draw:
        if (!Press(s.press, form_->Button2, Control::Draw)) return false;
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
        input_->Key(*form_, s.act == Act::Tab ? Qt::Key_Tab : Qt::Key_Backtab,
                    s.act == Act::Tab ? Qt::NoModifier : Qt::ShiftModifier);
        model_.Tab(s.act == Act::BackTab);
        return true;
      case Act::EnterInField:
        if (model_.focus != Control::WidthField) return false;
        input_->Key(*form_, Qt::Key_Return);
        return true;
      case Act::BarKey: {
        if (model_.focus != (s.coarse ? Control::CoarseBar : Control::FineBar)) return false;
        static const Qt::Key kKeys[] = {Qt::Key_Up,     Qt::Key_Down,     Qt::Key_Left, Qt::Key_Right,
                                        Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End};
        input_->Key(*form_, kKeys[static_cast<int>(s.key)]);
        model_.Key(s.coarse, s.key);
        return true;
      }
      case Act::ClickBar:
        return ClickBar(s);
      case Act::DragThumb:
        DragThumb(s);
        return true;
      case Act::Wheel:
        if (s.angle.x() != 0 && !input_->TurnsSideways()) return false;
        Wheel(s);
        return true;
      case Act::ClickPicture:
        Click(form_->Image1, s.pixel);
        return true;
      case Act::ClickLabel:
        Click(form_->Label1, form_->Label1->rect().center());
        return true;
      case Act::ClickBackground:
        // Only where no control stands.
        if (Surface()->childAt(s.at)) return false;
        Click(Surface(), s.at);
        return true;
      case Act::RestPointer:
        return Rest(s.pixel);
    }
    return false;
  }

  // The widget the controls stand on.
  QWidget* Surface() const { return form_->Image1->parentWidget(); }
  QWindow* Window() const { return form_->windowHandle(); }

  // The pointer goes to a point of a widget, and then its button is
  // pressed, moved or let go there.
  QPoint MovePointer(QWidget* widget, QPoint at) {
    const QPoint inWindow = widget->mapTo(form_.get(), at);
    input_->Move(*form_, inWindow);
    const QPoint onPicture = inWindow - form_->Image1->mapTo(form_.get(), QPoint(0, 0));
    if (QRect(0, 0, 256, 256).contains(onPicture)) {
      pointer_ = onPicture;
    } else {
      // Off the picture the tooltip goes: on a real system the move has
      // been taken once it has, and a click that follows lands on what was
      // under it.
      if (pointer_ && input_->RealDialog() && QToolTip::isVisible()) {
        input_->Settle();
        if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000)) {
          problems_ += "the tooltip stayed after the pointer left the picture; ";
        }
      }
      pointer_.reset();
    }
    return inWindow;
  }
  void Click(QWidget* widget, QPoint at) {
    input_->Click(*form_, MovePointer(widget, at));
  }
  void TypeKeys(const std::string& text) {
    input_->Type(*form_, text);
  }

  // Presses a button by a click or, where it has the focus, by a key; the
  // press of the mouse takes the focus first.
  bool Press(Step::Press press, QWidget* button, Control control) {
    if (!PressOnModel(model_, press, control)) return false;
    if (press == Step::Press::Click) {
      Click(button, button->rect().center());
    } else {
      input_->Key(*form_, press == Step::Press::Enter ? Qt::Key_Return : Qt::Key_Space);
    }
    return true;
  }

  bool Open(const Step& s, std::optional<std::string>& expectedBox) {
    std::optional<std::string> path;
    std::vector<std::uint8_t> bytes;
    switch (s.answer) {
      case Step::Answer::NoMemory:
        if (input_->RealDialog()) return false;  // no user can refuse the window memory
        [[fallthrough]];
      case Step::Answer::File:
        bytes = FileBytes(s.fileSize, s.fileSeed);
        path = dir_.Write("walk.bin", bytes);
        break;
      case Step::Answer::Missing:
        path = Utf8(dir_.path() / "none.bin");
        break;
      case Step::Answer::Folder:
        if (input_->RealDialog()) return false;  // the dialog goes into a folder typed
        path = Utf8(dir_.path() / "folder.bin");
        std::filesystem::create_directories(dir_.path() / "folder.bin");
        break;
      case Step::Answer::Cancel:
        break;
    }
    answer_ = path ? std::optional<QString>(QString::fromStdString(*path)) : std::nullopt;
    dialogAsked_ = false;
    const std::string offered = model_.offeredPath;
    if (s.answer == Step::Answer::NoMemory) form_->SetBlockAllocatorForTesting(NoMemory);
    if (input_->RealDialog()) {
      if (s.press != Step::Press::Click && model_.focus != Control::OpenFile) return false;
      input_->AnswerNextDialog(path);
      Press(s.press, form_->Button1, Control::OpenFile);
      input_->Settle();
      std::string shown;
      if (const std::string trouble = input_->DialogTrouble(shown); !trouble.empty()) {
        problems_ += "the dialog: " + trouble + "; ";
      }
      const std::string named = offered.empty() ? "" : Utf8(PathFromUtf8(offered).filename());
      if (shown != named) problems_ += "the dialog offered " + Quoted(shown) + ", the model " + Quoted(named) + "; ";
      // A path is typed into the name box, clicked first: the pointer is
      // where the box was, over the picture or not, and goes back onto the
      // label, as a hand goes back to the window.
      if (path) MovePointer(form_->Label1, form_->Label1->rect().center());
      expectedBox = OpenOnModel(model_, s, path.value_or(""), bytes, kNoSuchFile);
      if (s.answer == Step::Answer::File) CompareLoadedBytes();
      return true;
    }
    const bool pressed = Press(s.press, form_->Button1, Control::OpenFile);
    form_->SetBlockAllocatorForTesting(viewer::AllocateBlock);
    if (!pressed) return false;
    if (!dialogAsked_) problems_ += "Open asked no file; ";
    if (dialogAsked_ && (dialogFilter_ != "GBA Binary (*.bin)|*.bin" || dialogOffered_ != offered)) {
      problems_ += "the dialog had the filter " + Quoted(dialogFilter_) + " and offered " +
                   Quoted(dialogOffered_) + ", the model " + Quoted(offered) + "; ";
    }
    expectedBox = OpenOnModel(model_, s, path.value_or(""), bytes, kNoSuchFile);
    if (s.answer == Step::Answer::File) CompareLoadedBytes();
    return true;
  }

  // The dialog, answered as the step says, noting what it was asked with.
  std::optional<QString> AnswerDialog(const TOpenDialog& dialog) {
    dialogAsked_ = true;
    dialogFilter_ = dialog.Filter().toStdString();
    dialogOffered_ = dialog.FileName().toStdString();
    return answer_;
  }

  // The loaded block, compared once after each Open: the file's bytes,
  // zeros after them.
  void CompareLoadedBytes() {
    const std::uint8_t* loaded = form_->LoadedData();
    if (!model_.block || !loaded || form_->LoadedSize() != model_.BlockSize()) return;  // told with the sizes
    const auto& block = *model_.block;
    const auto [at, _] = std::mismatch(block.begin(), block.end(), loaded);
    if (at != block.end()) {
      problems_ += "the loaded byte at " + Hex(static_cast<std::uint32_t>(at - block.begin())) + " differs; ";
    }
  }

  void EditWidth(const Step& s) {
    // The click puts the text cursor where it lands; the keys that follow
    // say where the typing goes.
    EditOnModel(model_, s);
    Click(form_->Edit1, form_->Edit1->rect().center());
    switch (s.act) {
      case Step::Act::TypeWidth:
        input_->Key(*form_, Qt::Key_A, Qt::ControlModifier);
        if (s.text.empty()) {
          input_->Key(*form_, Qt::Key_Delete);
        } else {
          TypeKeys(s.text);
        }
        break;
      case Step::Act::PasteWidth:
        input_->Key(*form_, Qt::Key_A, Qt::ControlModifier);
        QGuiApplication::clipboard()->setText(QString::fromStdString(s.text));
        input_->Key(*form_, Qt::Key_V, Qt::ControlModifier);
        break;
      case Step::Act::AppendWidth:
        input_->Key(*form_, Qt::Key_End);
        TypeKeys(s.text);
        break;
      default:
        input_->Key(*form_, Qt::Key_End);
        input_->Key(*form_, Qt::Key_Backspace);
        break;
    }
  }

  // The style's options of a bar as it stands, to find its parts.
  static BarLayout LayoutOf(const QScrollBar& bar) {
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar.orientation();
    if (bar.orientation() == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    return LayOutBar(*bar.style(), option, &bar);
  }
  QScrollBar* BarOf(bool coarse) const { return coarse ? form_->ScrollBar1 : form_->ScrollBar2; }

  bool ClickBar(const Step& s) {
    QScrollBar* bar = BarOf(s.coarse);
    const std::optional<QPoint> at = BarClickPoint(s, LayoutOf(*bar));
    if (!at) return false;
    Click(bar, *at);
    model_.Click(s.coarse, s.part);
    return true;
  }

  void DragThumb(const Step& s) {
    QScrollBar* bar = BarOf(s.coarse);
    const ThumbDrag drag = PlanDrag(s, LayoutOf(*bar), model_.Bar(s.coarse));
    input_->Press(*form_, MovePointer(bar, drag.from));
    model_.FocusOn(s.coarse ? Control::CoarseBar : Control::FineBar);
    QPoint at = drag.from;
    for (std::size_t move = 0; move < drag.moves.size(); ++move) {
      at = drag.moves[move];
      input_->Move(*form_, bar->mapTo(form_.get(), at));
      model_.Move(s.coarse, drag.values[move]);
    }
    input_->Release(*form_, bar->mapTo(form_.get(), at));
  }

  // Wheel events where the pointer is, as the window system gives them:
  // to the window, which finds the control under the pointer.
  void Wheel(const Step& s) {
    const QPoint at = s.over == Step::Over::Picture ? MovePointer(form_->Image1, s.pixel)
                      : s.over == Step::Over::CoarseBar
                          ? MovePointer(form_->ScrollBar1, form_->ScrollBar1->rect().center())
                          : MovePointer(form_->ScrollBar2, form_->ScrollBar2->rect().center());
    const int lines = QApplication::wheelScrollLines();
    for (int event = 0; event < s.events; ++event) {
      input_->Wheel(*form_, at, s.angle, s.shift);
      WheelOnModel(model_, s, lines);
    }
  }

  // Moves the pointer onto a pixel of the picture and waits for the
  // tooltip, which comes up after Qt's delay.
  bool Rest(QPoint pixel) {
    if (pointer_ == pixel) PointAt(pixel.x() > 0 ? pixel - QPoint(1, 0) : pixel + QPoint(1, 0));
    PointAt(pixel);
    if (!QTest::qWaitFor([] { return QToolTip::isVisible(); }, 5000)) {
      problems_ +=
          "no tooltip came up at " + std::to_string(pixel.x()) + "," + std::to_string(pixel.y()) + "; ";
    }
    return true;
  }

  // On a real system a hand comes to rest with a last small move: the
  // pointer reaches the pixel from the one beside it (see ProgramWalk.cpp).
  // The move beside is taken before the last one comes, as a hand's moves
  // come one by one: the system's queue holds a single move, the last
  // (WM_MOUSEMOVE), and Qt drops a move to where the last move it passed on
  // went, though the pointer has been elsewhere since, as where that move
  // only brought an enter after a dialog (QGuiApplicationPrivate::
  // processMouseEvent, qguiapplication.cpp; 6.4.2).
  void PointAt(QPoint pixel) {
    if (input_->RealDialog() && pointer_ != pixel) {
      const QPoint beside = pixel.x() > 0 ? pixel - QPoint(1, 0) : pixel + QPoint(1, 0);
      if (pointer_ != beside) {
        input_->Move(*form_, form_->Image1->mapTo(form_.get(), beside));
        input_->Settle();
      }
    }
    MovePointer(form_->Image1, pixel);
  }

  void CompareFocus(std::ostringstream& out) const {
    QWidget* const controls[] = {form_->Button1, form_->Button2, form_->ScrollBar1, form_->Edit1,
                                 form_->ScrollBar2};
    static const char* const kNames[] = {"Open File", "Draw", "the coarse bar", "the width field",
                                         "the fine bar"};
    QWidget* focused = QApplication::focusWidget();
    if (focused == controls[static_cast<int>(model_.focus)]) return;
    const char* name = "no control";
    for (int i = 0; i < kFocusControls; ++i) {
      if (focused == controls[i]) name = kNames[i];
    }
    out << "the focus is on "
        << (focused && !std::strcmp(name, "no control") ? focused->metaObject()->className() : name)
        << ", the model has " << kNames[static_cast<int>(model_.focus)] << "; ";
  }

  void CompareView(std::ostringstream& out) const {
    if (form_->LoadedSize() != model_.BlockSize() ||
        (form_->LoadedData() != nullptr) != (model_.block != nullptr)) {
      out << "the view holds " << form_->LoadedSize() << " bytes" << (form_->LoadedData() ? "" : " (no data)")
          << ", the model " << model_.BlockSize() << (model_.block ? "" : " (no data)") << "; ";
    }
    if (form_->ViewOffset() != model_.offset) {
      out << "the offset is " << Hex(form_->ViewOffset()) << ", the model " << Hex(model_.offset) << "; ";
    }
    if (form_->ViewRowWidth() != model_.rowWidth) {
      out << "the row width is " << form_->ViewRowWidth() << ", the model " << model_.rowWidth << "; ";
    }
  }

  static void CompareBar(std::ostringstream& out, const char* name, const QScrollBar& bar,
                         const BarModel& model) {
    if (bar.minimum() != model.minimum || bar.maximum() != model.maximum || bar.value() != model.position ||
        bar.sliderPosition() != model.position || bar.singleStep() != model.singleStep ||
        bar.pageStep() != model.pageStep) {
      out << "the " << name << " bar stands at " << bar.value() << " (thumb " << bar.sliderPosition()
          << ") of " << bar.minimum() << " to " << bar.maximum() << ", steps " << bar.singleStep() << " and "
          << bar.pageStep() << "; the model at " << model.position << " of " << model.minimum << " to "
          << model.maximum << ", steps " << model.singleStep << " and " << model.pageStep << "; ";
    }
  }

  // The bitmap pixel for pixel, and what the window last painted of it,
  // against the model's frame as Qt itself widens it for the screen.
  void ComparePicture(std::ostringstream& out) {
    const Pixels shown = BitmapPixels(*form_);
    for (std::size_t i = 0; i < shown.size(); ++i) {
      if (shown[i] != model_.frame[i]) {
        char text[96];
        std::snprintf(text, sizeof text, "the bitmap's pixel %zu,%zu is 0x%04X, the model's 0x%04X; ",
                      i % 256, i / 256, shown[i], model_.frame[i]);
        out << text;
        break;
      }
    }
    const QPoint corner = form_->Image1->mapTo(form_.get(), QPoint(0, 0));
    const QImage expected = PaintedFrame(model_.frame, form_->devicePixelRatio(), corner);
    std::string painted = PaintedDifference(expected, corner);
    // A real screen shows the window's painting once the system has it.
    if (!painted.empty() && input_->RealDialog()) {
      static_cast<void>(QTest::qWaitFor([&] { return (painted = PaintedDifference(expected, corner)).empty(); }, 3000));
    }
    out << painted;
  }

  std::string PaintedDifference(const QImage& expected, QPoint corner) {
    const QImage painted =
        input_->Painted(*form_, corner, QSize(256, 256)).convertToFormat(QImage::Format_RGB32);
    if (painted.size() != expected.size()) return "the painted picture is not of the window's size; ";
    // A screen shows a tooltip over the picture, its shadow around it.
    std::vector<QRect> over;
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (!input_->RealDialog() || !window->isVisible() || window->windowType() != Qt::ToolTip) continue;
      const QPoint from = window->frameGeometry().topLeft() - form_->Image1->mapToGlobal(QPoint(0, 0));
      const double scale = form_->devicePixelRatio();
      over.push_back(QRect((QPointF(from) * scale).toPoint(), (QSizeF(window->frameGeometry().size()) * scale).toSize())
                         .adjusted(-8, -8, 8, 8));
    }
    for (int y = 0; y < painted.height(); ++y) {
      for (int x = 0; x < painted.width(); ++x) {
        if (painted.pixel(x, y) != expected.pixel(x, y) &&
            std::none_of(over.begin(), over.end(), [&](const QRect& r) { return r.contains(x, y); })) {
          char text[96];
          std::snprintf(text, sizeof text, "the painted pixel %d,%d is #%06X, the model's #%06X; ", x, y,
                        painted.pixel(x, y) & 0xFFFFFFu, expected.pixel(x, y) & 0xFFFFFFu);
          return text;
        }
      }
    }
    return {};
  }

  // The readout where the pointer rests (it must tell a redraw under it at
  // once), then at the step's pixels, the pointer moved onto each: the
  // picture's accessible description, and the tooltip while it is up.
  void CompareReadouts(std::ostringstream& out) {
    if (pointer_) out << Readout(*pointer_);
    for (const QPoint& pixel : looks_) {
      PointAt(pixel);
      input_->Settle();
      std::string readout = Readout(pixel);
      // The system's pointer reaches the window through its queue.
      if (!readout.empty() && input_->RealDialog()) {
        static_cast<void>(QTest::qWaitFor([&] { return (readout = Readout(pixel)).empty(); }, 3000));
      }
      out << readout;
    }
  }

  std::string Readout(QPoint pixel) const {
    std::ostringstream out;
    const std::string expected = model_.ReadoutAt(pixel.x(), pixel.y());
    const std::string described =
        QAccessible::queryAccessibleInterface(form_->Image1)->text(QAccessible::Description).toStdString();
    const std::string where = " at " + std::to_string(pixel.x()) + "," + std::to_string(pixel.y());
    if (described != expected) {
      out << "the picture's description" << where << " is " << Quoted(described) << ", the model's "
          << Quoted(expected) << "; ";
    }
    if (QToolTip::isVisible() && QToolTip::text().toStdString() != expected) {
      out << "the tooltip" << where << " says " << Quoted(QToolTip::text().toStdString()) << ", the model "
          << Quoted(expected) << "; ";
    }
    return out.str();
  }

  const TempDir& dir_;
  OffscreenInput offscreen_;
  WalkInput* input_;
  std::unique_ptr<TForm1> form_;
  bool started_ = false;
  int labelLeft_ = 0;  // where the label starts in the stored layout
  ViewerModel model_;
  std::optional<QPoint> pointer_;  // the picture's pixel under the pointer, if it is on the picture
  std::vector<QPoint> looks_;
  std::string problems_;  // what the last step showed on the way
  std::optional<QString> answer_;
  bool dialogAsked_ = false;
  std::string dialogFilter_, dialogOffered_;
};

}  // namespace testing_support
