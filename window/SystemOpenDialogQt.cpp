#include "SystemOpenDialog.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>
#include <QWidget>

#include <xcb/xproto.h>

#include "TApplication.h"

namespace {

// A filter as Qt's name filters take it: a description that does not
// already end with its patterns gets them added.
QStringList NameFilters(const QList<FileFilter>& filters) {
  QStringList names;
  for (const FileFilter& filter : filters) {
    const QString patterns = QString(filter.patterns).replace(QLatin1Char(';'), QLatin1Char(' '));
    const QString suffix = QLatin1Char('(') + patterns + QLatin1Char(')');
    names << (filter.description.endsWith(suffix) ? filter.description
                                                  : filter.description + QLatin1Char(' ') + suffix);
  }
  return names;
}

// Whether widget is part of dialog: within it, or standing in for a part
// of it, as the completion list of its name field does, which Qt makes a
// window of its own, with the field as its focus proxy.
bool PartOf(const QWidget* widget, const QWidget* dialog) {
  for (; widget; widget = widget->parentWidget()) {
    if (widget == dialog) return true;
    if (widget->focusProxy() && PartOf(widget->focusProxy(), dialog)) return true;
  }
  return false;
}

// A popup takes the display server's pointer and keyboard for itself while
// it is up. Enter in the name field with its completion list up reaches the
// field through the list and accepts the dialog; Qt 6.4 then leaves the
// list up until the dialog object goes, milliseconds after the dialog has
// left the screen, and Qt 6.8 takes it down as the field is hidden, but
// only after the dialog's own window: a click or key in that time went to
// the list's window, and Qt dropped it. So the dialog takes down any popup
// of its own before it goes, however it is closed. (QCompleter::eventFilter,
// qcompleter.cpp: no hide of the list in 6.4.2, one at the field's Hide in
// 6.8.2; no public way to keep the list from outliving the dialog.)
class FileDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

  void done(int result) override {
    while (QWidget* popup = QApplication::activePopupWidget()) {
      if (!PartOf(popup, this)) break;
      popup->hide();
      if (QApplication::activePopupWidget() == popup) break;
    }
    QFileDialog::done(result);
  }
};

// On X11 a popup's keyboard grab moves the server's focus in FocusIn and FocusOut events of
// the modes Grab and Ungrab, taken by Qt as activation (QXcbWindow::handleFocusInEvent and
// handleFocusOutEvent, qxcbwindow.cpp; 6.4.2, 6.8.2): dropped while the dialog runs.
class PopupGrabFocusDropped : public QAbstractNativeEventFilter {
 public:
  PopupGrabFocusDropped() {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
      QCoreApplication::instance()->installNativeEventFilter(this);
    }
  }
  ~PopupGrabFocusDropped() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
  PopupGrabFocusDropped(const PopupGrabFocusDropped&) = delete;
  PopupGrabFocusDropped& operator=(const PopupGrabFocusDropped&) = delete;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_focus_in_event_t*>(message);  // FocusOut's is the same
    const auto type = event->response_type & ~0x80;  // the top bit marks a sent event
    if (type != XCB_FOCUS_IN && type != XCB_FOCUS_OUT) return false;
    return event->mode == XCB_NOTIFY_MODE_GRAB || event->mode == XCB_NOTIFY_MODE_UNGRAB;
  }
};

}  // namespace

std::optional<QString> RunSystemOpenDialog(QWidget* owner, const QList<FileFilter>& filters,
                                           const QString& offered) {
  const PopupGrabFocusDropped focusKept;
  FileDialog dialog(owner);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);  // a typed name is taken as it is
  const QStringList names = NameFilters(filters);
  if (!names.isEmpty()) dialog.setNameFilters(names);
  if (!offered.isEmpty()) {
    // The path last accepted is offered in its own folder: Qt's own dialog
    // goes there when a whole path is selected, a desktop's own dialog that
    // a platform theme brings in is given the folder itself.
    dialog.setDirectory(QFileInfo(offered).absolutePath());
    dialog.selectFile(offered);
  }
  const bool accepted = dialog.exec() == QDialog::Accepted;
  TakeTheKeyboardBack(owner);
  if (!accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}
