// A walk of the built program beside the model of tests/support, on a real
// display server: the program started on its own, each step given through
// the server's own input path as a person gives it (the real file dialog
// answered with typed paths, Enter and Escape, and the next step at once
// after it has gone), and after each step the program held to the model as
// the server and a screen reader show it: its windows, the picture read
// back from the screen, the label's text and pixels, both bars, the width
// field, the focus, and the readout where the pointer rests and at a few
// pixels more. Each step waits for the condition that says it was taken,
// and each check for the program to show what the model says, for a few
// seconds at most: a step never answered is a difference.
//
// What differs between servers is behind Desktop: the X server with XTEST
// (tests/x11), a Wayland compositor with its virtual input (tests/wayland).
#pragma once

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AtSpi.h"
#include "TempDir.h"
#include "ViewerModel.h"
#include "WalkSteps.h"

class Desktop {
 public:
  enum class Key { Tab, Return, Space, Escape, Up, Down, Left, Right, PageUp, PageDown, Home, End, BackSpace, Delete, A, V };
  struct Window {
    QString id;
    QString title;
    QRect rect;          // its inside on the screen, in the screen's pixels
    bool popup = false;  // a tooltip or a list, which no window manager handles
  };

  virtual ~Desktop() = default;
  // Said of each walk: the server and how it runs.
  virtual std::string Name() const = 0;
  // What the program's environment needs to show on this server.
  virtual QProcessEnvironment ProgramEnvironment() const = 0;

  virtual void MoveTo(QPoint screen) = 0;
  virtual void Button(bool pressed) = 0;
  // Returns once a click just given has reached the window under the
  // pointer: false when something of the server's still holds it.
  virtual bool ClickPassed() = 0;
  // One turn of the wheel: notches.y() away from the user (toward the user
  // when negative), notches.x() to the left; both at once where the server
  // can give that. With Shift held where asked.
  virtual void Wheel(QPoint notches, bool shift) = 0;
  virtual bool Press(Key key, bool shift = false, bool control = false) = 0;
  // Types text key by key; false where a character is on no key.
  virtual bool Type(const QString& text) = 0;
  // Puts text on the clipboard, as another program that copied it does;
  // returns once a paste would get it.
  virtual bool Copy(const QString& text) = 0;
  // Returns once a program has pasted what was copied, handling what the
  // paste needs of the test meanwhile; false when none did within the time.
  virtual bool AwaitPaste() = 0;

  // Whether a tooltip that is up moves with the pointer; where it stays
  // where it came up, a pointer that jumps on can land on it.
  virtual bool MovesPopups() const = 0;
  // Whether a drag of a bar's thumb lands where Qt's style says.
  virtual bool DragsAsTheStyleSays() const = 0;

  virtual QImage Grab(const QRect& screen) = 0;
  virtual std::vector<Window> WindowsOf(qint64 pid) = 0;
  // Whether the main window stands where the server places it for good:
  // a window manager frames a window, a compositor moves it, after it has
  // come up.
  virtual bool Placed(const Window& window) = 0;
  // Whether WindowsOf tells the popups too; where it does not, a tooltip
  // is taken to stand anywhere near the pointer.
  virtual bool TellsPopups() const = 0;
  // Whether a screenshot shows the pointer's own picture too.
  virtual bool ShowsPointer() const = 0;
};

class ProgramWalk {
 public:
  struct Options {
    double scale = 1;  // QT_SCALE_FACTOR for the program
  };

  ProgramWalk(const testing_support::TempDir& dir, Desktop& desktop, Options options);
  ~ProgramWalk();
  ProgramWalk(const ProgramWalk&) = delete;
  ProgramWalk& operator=(const ProgramWalk&) = delete;

  bool Started() const { return started_; }
  const testing_support::ViewerModel& Model() const { return model_; }
  // Takes a step on the program and on the model; false when it cannot be
  // taken in the program's state, or by a user on this server (a folder or
  // a refused block for the dialog), and then nothing is done.
  bool Take(const testing_support::Step& step);
  // Where the program differs from the model after the last step, in
  // words; empty when it shows what the model says.
  std::string Difference();

 private:
  struct Controls {
    AtSpi::Node application, picture, openFile, draw, label, coarse, width, fine;
  };

  bool Run(const testing_support::Step& s);
  bool Open(const testing_support::Step& s);
  void AnswerBox(const std::string& expected);
  void EditWidth(const testing_support::Step& s);
  bool ClickBar(const testing_support::Step& s);
  void DragThumb(const testing_support::Step& s);
  void Wheel(const testing_support::Step& s);
  bool Rest(QPoint pixel);
  void Problem(const std::string& words) { problems_ += words + "; "; }

  // Places in the window's logical pixels, on the screen.
  QPoint OnScreen(QPoint inWindow) const;
  // A pixel of the picture: the screen pixel at its middle.
  QPoint OnPicture(QPoint pixel) const;
  QRect OnScreen(const QRect& inWindow) const;
  void MoveTo(QPoint inWindow);
  void PointAt(QPoint pixel);
  void Click(QPoint inWindow);
  bool KeyFor(const testing_support::Step& s);

  std::optional<Controls> FindControls();
  std::vector<Desktop::Window> OtherWindows();
  // The main window's place now, where it has one.
  std::optional<QRect> MainPlace();
  // Where the program's popups stand on the screen, or may stand.
  std::vector<QRect> Popups();
  std::optional<QPoint> pointerOnScreen_;
  std::optional<QPoint> tipCameAt_;  // where the pointer was when the tooltip up now came up
  std::optional<AtSpi::Found> ToolTip();
  bool TipUp();
  std::string Compare();
  void CompareFocus(std::ostringstream& out);
  void CompareBar(std::ostringstream& out, const char* name, const AtSpi::Node& node,
                  const testing_support::BarModel& bar);
  void CompareLabel(std::ostringstream& out);
  void ComparePicture(std::ostringstream& out);
  std::string CompareReadout(QPoint pixel);
  QImage Expected() const;

  const testing_support::TempDir& dir_;
  Desktop& desktop_;
  Options options_;
  testing_support::TempDir home_;
  QProcess viewer_;
  AtSpi screenReader_;
  std::optional<Controls> controls_;
  QString mainWindow_;
  QPoint origin_;  // the window's inside on the screen
  QSize size_;     // and its size there
  bool fitted_ = false;
  bool started_ = false;
  testing_support::ViewerModel model_;
  std::optional<QPoint> pointer_;  // the picture's pixel under the pointer, if it is on the picture
  std::vector<QPoint> looks_;
  std::string problems_;  // what the last step showed on the way
  std::string startTrouble_;
  // The label's pixels for each text it has shown, and the text of each.
  std::map<std::string, QImage> labelShown_;
};
