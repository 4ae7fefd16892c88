// A top-level window placed as its stored layout says: the outer frame's
// top-left corner and size, read from the form's "outerGeometry" property.
#pragma once

#include <QWidget>

class TForm : public QWidget {
  Q_OBJECT
 public:
  explicit TForm(QWidget* parent = nullptr);

  // Paints every control that waits for it and shows the whole window anew,
  // before returning and without taking any event. Where another window,
  // such as a dialog, stood over this one a moment ago, the screen can show
  // its pixels until the window system's expose event is taken.
  void PaintNow();

 protected:
  // Moves the window to the stored place and gives it the stored size; the
  // size is corrected for the window manager's frame once it is known.
  void PlaceAtStoredGeometry();
  bool event(QEvent* event) override;

 private:
  QRect StoredOuterGeometry() const;
  bool frameCounted_ = false;
};
