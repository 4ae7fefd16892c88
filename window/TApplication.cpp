#include "TApplication.h"

#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

#include "ErrorReport.h"
#include "TForm.h"

namespace {

// A failure's text in lines that break at spaces, after "/", and anywhere
// inside a run of characters too long for a line, so that a long path shows
// whole. Qt's label breaks only between words, and a path without spaces
// ran past the box's edge. The label's text is the message as it is, with no
// break characters put in, so a screen reader reads the real path; and it is
// plain text, also where a file name looks like markup.
class MessageText : public QLabel {
 public:
  MessageText(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
  }

  bool hasHeightForWidth() const override { return true; }

  int heightForWidth(int width) const override {
    QTextLayout layout;
    const int margins = contentsMargins().left() + contentsMargins().right();
    return Ceil(Lay(layout, width - margins).height()) + contentsMargins().top() +
           contentsMargins().bottom();
  }

  // As wide as the text on one line, up to a comfortable line length that
  // leaves the box well inside the screen; as high as that width needs.
  QSize sizeHint() const override {
    QTextLayout layout;
    const int oneLine = Ceil(Lay(layout, std::numeric_limits<int>::max() / 2).width());
    const int margins = contentsMargins().left() + contentsMargins().right();
    const int width = std::min(oneLine, ComfortableWidth()) + margins;
    return {width, heightForWidth(width)};
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    const QRect area = contentsRect();
    QTextLayout layout;
    const qreal height = Lay(layout, area.width()).height();
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    // Centred from top to bottom, as Qt's own message text is.
    layout.draw(&painter, QPointF(area.left(), area.top() + std::max(0.0, (area.height() - height) / 2)));
  }

 private:
  static int Ceil(qreal value) { return static_cast<int>(std::ceil(value)); }

  int ComfortableWidth() const {
    const QScreen* where = screen();
    const int half = where ? where->availableGeometry().width() / 2 : 500;
    return std::min(fontMetrics().averageCharWidth() * 60, half);
  }

  // Lays the text out in lines at most width wide; the size it takes.
  QSizeF Lay(QTextLayout& layout, int width) const {
    QString shown = text();
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout.setText(shown);
    layout.setFont(font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal height = 0;
    qreal widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(std::max(width, 1));
      line.setPosition(QPointF(0, height));
      height += line.height();
      widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return {widest, height};
  }
};

// Puts MessageText where the box's own label stood. That label stays, hidden,
// with the same text: the box copies it to the clipboard (Ctrl+C, on
// Windows) and tells it to screen readers as the box's text.
void ShowWholeText(QMessageBox& box) {
  auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  if (!label || !box.layout()) return;  // Qt's own label shows it, then
  auto* shown = new MessageText(box.text(), &box);
  delete box.layout()->replaceWidget(label, shown);
  label->hide();
}

}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // The program keeps no settings, but Qt's file dialog saves its own (the
  // last folder, the view) in the user's QtProject.conf whenever it closes.
  // Their place is made one that can never be created, so nothing is read
  // from it or written to it. (On Windows they go to the registry, which
  // has no such place.)
#ifndef Q_OS_WIN
  for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
    QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
  }
#endif
}

QString TApplication::Title() const {
  const QString file = QFileInfo(applicationFilePath()).fileName();
  return QString::fromStdString(viewer::ProgramTitle(file.toStdString()));
}

// Right after the file dialog closes, the window manager may not have
// activated the main window again yet; a box without a parent would then
// stand in the middle of the screen.
QWidget* TApplication::MainWindow() const {
  for (QWidget* window : topLevelWidgets()) {
    if (dynamic_cast<TForm*>(window) && window->isVisible()) return window;
  }
  return activeWindow();
}

void TApplication::ShowException(const char* message) {
  QMessageBox box(QMessageBox::Critical, Title(),
                  QString::fromStdString(viewer::ErrorReportText(message)), QMessageBox::Ok,
                  MainWindow());
  ShowWholeText(box);
  box.exec();
}

void ReportFailure(const char* message) noexcept {
  try {
    if (auto* application = dynamic_cast<TApplication*>(QCoreApplication::instance())) {
      application->ShowException(message);
    }
  } catch (...) {
    // Nothing is left to report with; the program carries on.
  }
}
