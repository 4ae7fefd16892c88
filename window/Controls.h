// The window's controls, on top of Qt's widgets: each one adds only what the
// viewer expects of it and Qt does not already do.
#pragma once

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <functional>
#include <optional>

#include "ScaledPixels.h"

class QTimer;
class TipThroughWheel;

// Shows a bitmap unscaled from its top-left corner. The bitmap is 5-6-5 as
// the viewer writes it; it is converted for the screen at each paint, so the
// screen always shows what the bitmap holds.
//
// What a pixel shows can be read out: a tooltip that follows the pointer
// from pixel to pixel tells it, and so does the picture's accessible
// description while the pointer is on the picture. The pixel is the one
// whose colour is on the screen pixel under the pointer, at any display
// scale.
class TImage : public QWidget {
  Q_OBJECT
 public:
  explicit TImage(QWidget* parent = nullptr);

  QImage& Bitmap() { return bitmap_; }
  void SetBitmap(QImage bitmap);
  // Repaints the picture on screen at once, before returning, and brings
  // the readout of the pixel under the pointer up to date.
  void Refresh();

  // Gives the readout of a pixel of the bitmap.
  using PixelReadout = std::function<QString(QPoint pixel)>;
  void SetPixelReadout(PixelReadout readout) { pixelReadout_ = std::move(readout); }
  // The readout of the pixel under the pointer; empty when it is elsewhere.
  QString PointedPixelReadout() const;
  // The bitmap's pixel shown on screen at a position in the window (in
  // its logical pixels), or nothing off the bitmap.
  std::optional<QPoint> PixelAt(const QPointF& inWindow) const;
  QImage::Format ScreenFormat() const;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  // The pointer moved to a position in the window.
  void MovedTo(const QPointF& inWindow, const QPoint& global);
  // The pointer came onto the picture with no move of its own.
  void EnteredAt(const QPointF& inWindow, const QPoint& global);
  // The pointer has rested at a position in the window: the tooltip comes up.
  void RestedAt(const QPointF& inWindow, const QPoint& global);
  // The pointer is off the picture.
  void Left();
  QPointF InWindow(const QMouseEvent& move) const;
  // The pointer is now at global over pixel, or off the bitmap.
  void PointAt(std::optional<QPoint> pixel, const QPoint& global);
  void ShowTip();
  void PointedPixelChanged();

  QImage bitmap_;
  QImage display_;  // the bitmap as 32-bit pixels, reused from paint to paint
  mutable PaintedPixels painted_;  // which pixel of the bitmap each device pixel shows
  PixelReadout pixelReadout_;
  std::optional<QPointF> pointerAt_;  // where in the window the pointer last moved on the picture
  std::optional<QPoint> pointed_;     // the pixel under it
  std::optional<QPointF> windowPointer_;  // the last move in the window, exactly
  QPoint pointer_;                    // and where the pointer is on the screen
  unsigned moves_ = 0;                // moves on the picture so far
  QTimer* enteredRest_;               // the rest after an entry with no move
  TipThroughWheel* tipThroughWheel_;  // keeps the tooltip up over a wheel notch
};

// A label that sizes itself to its text, keeping its left edge.
class TLabel : public QLabel {
  Q_OBJECT
 public:
  explicit TLabel(QWidget* parent = nullptr);
  void SetCaption(const QString& caption);

 protected:
  bool event(QEvent* event) override;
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
//
// To a screen reader the area is no place of its own: the layers of Qt's
// scrolling (the area, its viewport, the widget the controls stand on, the
// holders of its scroll bars) stand between the window and its controls and
// are left out, so that the controls and, while shown, the area's own scroll
// bars are met straight under the window.
class TClientArea : public QScrollArea {
  Q_OBJECT
 public:
  explicit TClientArea(QWidget* parent = nullptr);

  // What a screen reader meets in the area: the controls, then the scroll
  // bars that are shown.
  QWidgetList AccessibleControls() const;
  // Whether a widget is one of the layers in between.
  bool IsLayer(const QWidget* widget) const;
};
