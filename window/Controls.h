// The window's controls, on top of Qt's widgets: each one adds only what the
// viewer expects of it and Qt does not already do.
#pragma once

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QWidget>

class PictureReadout;

// Shows a bitmap unscaled from its top-left corner. The bitmap is 5-6-5 as
// the viewer writes it; it is converted for the screen at each paint, so the
// screen always shows what the bitmap holds. What a pixel shows is told by
// the picture's readout (PictureReadout).
class TImage : public QWidget {
  Q_OBJECT
 public:
  explicit TImage(QWidget* parent = nullptr);

  QImage& Bitmap() { return bitmap_; }
  const QImage& Bitmap() const { return bitmap_; }
  void SetBitmap(QImage bitmap);
  // Repaints the picture on screen at once, before returning, and brings
  // the readout of the pixel under the pointer up to date.
  void Refresh();

  PictureReadout& Readout() { return *readout_; }
  const PictureReadout& Readout() const { return *readout_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  // Takes every move: Qt would hand a move the picture leaves on to the
  // control around it, at the position rounded to whole logical pixels,
  // and the readout would follow that one.
  void mouseMoveEvent(QMouseEvent* event) override { event->accept(); }

 private:
  QImage bitmap_;
  QImage display_;  // the bitmap as 32-bit pixels, reused from paint to paint
  PictureReadout* readout_;
};

// A label that sizes itself to its text, keeping its left edge.
//
// Measuring a text shapes it, which costs more than the rest of a new
// caption. Where every caption to come is no wider than the widest of a
// few, the label takes that width with its next caption and keeps it,
// measuring no caption after.
class TLabel : public QLabel {
  Q_OBJECT
 public:
  explicit TLabel(QWidget* parent = nullptr);
  void SetCaption(const QString& caption);
  void FitCaptionsLike(QStringList widest) { widest_ = std::move(widest); }

 protected:
  bool event(QEvent* event) override;

 private:
  void Fit();

  QStringList widest_;
  bool fitted_ = false;  // to the widest of them
};

// A push button that is never a default button and clicks on Enter while
// it has the focus, as well as on a release of the mouse over it.
class TButton : public QPushButton {
  Q_OBJECT
 public:
  explicit TButton(QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// A scroll bar that takes the focus when pressed and in the tab chain, so
// that leaving the width field commits it before the bar moves. Its arrow
// keys move toward the end they point at, and while it has the focus it
// shows a mark, so that a keyboard user can see where the keys go.
class TScrollBar : public QScrollBar {
  Q_OBJECT
 public:
  explicit TScrollBar(QWidget* parent = nullptr);
  int Position() const { return value(); }
  // Clamps the position into the new range; a position that moves raises
  // valueChanged before this returns.
  void SetMax(int maximum) { setMaximum(maximum); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  // A move repaints the thumb's old and new places and what lies between
  // them, not the whole bar.
  void sliderChange(SliderChange change) override;

 private:
  QRect Thumb() const;
  QRect shownThumb_;  // where the last paint put the thumb
};

// A one-line text field whose exited() is raised only when the keyboard
// focus moves from it to another control of the same window: not on Enter,
// not when the window loses activation, a popup or a dialog opens, or the
// window closes.
class TEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TEdit(QWidget* parent = nullptr);
  QString Text() const { return text(); }

 signals:
  void exited();

 protected:
  void focusOutEvent(QFocusEvent* event) override;
};

// The window's client area: shows scroll bars of its own when the window is
// made smaller than the controls, and otherwise looks like the window.
class TClientArea : public QScrollArea {
  Q_OBJECT
 public:
  explicit TClientArea(QWidget* parent = nullptr);
};
