#include "Unit1.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QDir>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QUrl>

#include <stdexcept>
#include <string_view>
#include <utility>

#include "BusyCursor.h"
#include "Frame.h"
#include "PictureReadout.h"
#include "TApplication.h"
#include "ViewState.h"
#include "WheelToScrollBars.h"
#include "WidthText.h"
#include "WindowAccessibility.h"
#include "ui_Unit1.h"

namespace {

constexpr const char* kFileFilter = "GBA Binary (*.bin)|*.bin";

// A path from Qt as the core takes it: UTF-8 on every system (not the
// Windows code page that QFile::encodeName gives there), with the system's
// own separators, as failure reports show it.
std::string CorePath(const QString& path) { return QDir::toNativeSeparators(path).toStdString(); }

// The bitmap's own pixel rows, handed to the frame computation as they are.
class BitmapRows final : public viewer::FrameRows {
 public:
  explicit BitmapRows(QImage& bitmap) : bitmap_(bitmap) {
    if (bitmap.format() != QImage::Format_RGB16 || bitmap.width() != viewer::kFrameSize ||
        bitmap.height() != viewer::kFrameSize) {
      throw std::logic_error("the picture's bitmap is not a 256 x 256 5-6-5 frame");
    }
  }
  std::span<std::uint16_t, viewer::kFrameSize> Row(int y) override {
    return std::span<std::uint16_t, viewer::kFrameSize>(
        reinterpret_cast<std::uint16_t*>(bitmap_.scanLine(y)), viewer::kFrameSize);
  }

 private:
  QImage& bitmap_;
};

// The one local file a drag carries, or nothing: several files, a file of
// another machine and plain text are refused. The file is only read, so
// the drop is taken as a copy (or a link), never as a move.
std::optional<QString> DroppedFile(QDropEvent& event) {
  const QList<QUrl> urls = event.mimeData()->urls();
  if (urls.size() != 1 || !urls.constFirst().isLocalFile()) return std::nullopt;
  if (event.possibleActions() & Qt::CopyAction) {
    event.setDropAction(Qt::CopyAction);
  } else if (event.possibleActions() & Qt::LinkAction) {
    event.setDropAction(Qt::LinkAction);
  } else {
    return std::nullopt;
  }
  return urls.constFirst().toLocalFile();
}

// The offset label's captions are "0x" and eight hex digits, so none is
// wider than "0x" and eight of the widest digit, whichever that is.
QStringList WidestOffsetLabels() {
  QStringList captions;
  for (const char digit : std::string_view("0123456789ABCDEF")) {
    captions << QStringLiteral("0x") + QString(8, QLatin1Char(digit));
  }
  return captions;
}

}  // namespace

TForm1::TForm1(QWidget* parent) : TForm(parent) {
  InstallWindowAccessibility();
  Ui::TForm1 layout;
  layout.setupUi(this);
  Image1 = layout.Image1;
  Button1 = layout.Button1;
  OpenDialog1 = new TOpenDialog(this);
  Button2 = layout.Button2;
  Label1 = layout.Label1;
  ScrollBar1 = layout.ScrollBar1;
  Edit1 = layout.Edit1;
  ScrollBar2 = layout.ScrollBar2;
  PlaceAtStoredGeometry();
  Button1->setFocus();
  Label1->FitCaptionsLike(WidestOffsetLabels());

  // Every control holds its stored settings by now, and nothing is wired
  // yet, so loading them raised no event.
  FormCreate();
  Image1->Readout().SetText([this](QPoint pixel) { return PixelReadout(pixel); });
  setAcceptDrops(true);
  new WheelToScrollBars(Image1, ScrollBar1, ScrollBar2);
  connect(Button1, &QPushButton::clicked, this, Handler(this, &TForm1::Button1Click));
  connect(Button2, &QPushButton::clicked, this, Handler(this, &TForm1::Button2Click));
  connect(ScrollBar1, &QScrollBar::valueChanged, this, Handler(this, &TForm1::ScrollBar1Change));
  connect(ScrollBar2, &QScrollBar::valueChanged, this, Handler(this, &TForm1::ScrollBar2Change));
  connect(Edit1, &TEdit::exited, this, Handler(this, &TForm1::Edit1Exit));
}

void TForm1::FormCreate() {
  QImage frame(viewer::kFrameSize, viewer::kFrameSize, QImage::Format_RGB16);
  frame.fill(viewer::kWhitePixel);
  Image1->SetBitmap(std::move(frame));
  Offset = viewer::kInitialOffset;
  RowWidth = viewer::kInitialRowWidth;
  ReleaseData();
  drawn_ = {};
}

void TForm1::Button1Click() {
  // The old data goes first, so a cancelled or failed Open leaves none.
  ReleaseData();
  OpenDialog1->SetFilter(QString::fromLatin1(kFileFilter));
  if (!OpenDialog1->Execute()) return;
  OpenFile(OpenDialog1->FileName());
}

void TForm1::OpenFile(const QString& path) {
  ReleaseData();
  // A close asked for during an earlier load that then failed is no reason
  // to stop this one.
  closeAsked_ = false;
  {
    const BusyCursor busy;
    // Nothing is painted while the file is read, so the window is painted
    // now, where the file dialog stood too.
    PaintNow();
    ReadProgressDialog progress(this, loadClock_);
    const QScopedValueRollback loading(loading_, true);
    // A close taken with the progress's events stops the read right there,
    // as Cancel does.
    viewer::LoadedBlock loaded = viewer::LoadFile(
        CorePath(path),
        [this](std::uint32_t size) { ScrollBar1->SetMax(viewer::CoarseMaximumFor(size)); },
        allocate_,
        [this, &progress](std::uint32_t read, std::uint32_t total) {
          return progress.Update(read, total) && !closeAsked_;
        });
    // A cancelled read gives no block and size 0, as a cancelled dialog leaves.
    Buffer = std::move(loaded.data);
    BufferSize = loaded.size;
  }
  // The load's dialog, cursor and threads are gone: a close asked for
  // during it is carried out now.
  if (std::exchange(closeAsked_, false)) close();
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (!loading_) {
    event->accept();
    return;
  }
  // Hidden now, the window would go while the load's dialog and threads are
  // still at work under it.
  closeAsked_ = true;
  event->ignore();
}

void TForm1::ReleaseData() {
  Buffer.reset();
  BufferSize = 0;
}

// As Open with the dialog answered by path, which it offers next time.
void TForm1::OpenDroppedFile(const QString& path) {
  OpenDialog1->SetFileName(path);
  OpenFile(path);
}

// A file is not taken while another one is read: its Open would run inside
// that load.
void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  if (!loading_ && DroppedFile(*event)) {
    event->accept();
  } else {
    event->ignore();
  }
}

void TForm1::dropEvent(QDropEvent* event) {
  const std::optional<QString> path = loading_ ? std::nullopt : DroppedFile(*event);
  if (!path) {
    event->ignore();
    return;
  }
  event->accept();
  // The drag ends first; the Open and any message box it shows come after,
  // so the program the file came from is not kept waiting.
  QMetaObject::invokeMethod(
      this, [this, file = *path] { RunHandler(this, [&] { OpenDroppedFile(file); }); },
      Qt::QueuedConnection);
}

void TForm1::Button2Click() { DrawPicture(); }

void TForm1::ScrollBar1Change() {
  Offset = viewer::CoarseOffset(ScrollBar1->Position(), RowWidth);
  DrawPicture();
}

void TForm1::ScrollBar2Change() { DrawPicture(); }

void TForm1::Edit1Exit() {
  try {
    if (const auto width = viewer::ParseWidthText(Edit1->Text().toStdString())) RowWidth = *width;
  } catch (...) {
    // A width that cannot be taken leaves the old one, without a word.
  }
}

void TForm1::DrawPicture() {
  try {
    Label1->SetCaption(QString::fromStdString(viewer::OffsetLabel(Offset)));
    BitmapRows rows(Image1->Bitmap());
    const viewer::FrameSource source{Buffer.get(),
                                     {BufferSize, Offset, RowWidth, ScrollBar2->Position()}};
    viewer::RenderFrame(source, rows);
    drawn_.Record(source);
  } catch (...) {
    // A drawing that fails stops where it is; what is drawn is still shown.
  }
  Image1->Refresh();
}

QString TForm1::PixelReadout(QPoint pixel) const {
  const QImage& bitmap = Image1->Bitmap();
  if (bitmap.format() != QImage::Format_RGB16 || !bitmap.rect().contains(pixel)) return {};
  // The colour is read from the picture itself: it is what the pixel shows.
  const auto shown = reinterpret_cast<const std::uint16_t*>(bitmap.constScanLine(pixel.y()))[pixel.x()];
  return QString::fromStdString(
      viewer::PixelReadoutText(drawn_.WordShownAt(pixel.x(), pixel.y()), shown));
}
