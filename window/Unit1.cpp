#include "Unit1.h"

#include <QDir>

#include <stdexcept>

#include "Commands.h"
#include "Frame.h"
#include "TApplication.h"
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

}  // namespace

TForm1::TForm1(QWidget* parent) : TForm(parent) {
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

  // Every control holds its stored settings by now, and nothing is wired
  // yet, so loading them raised no event.
  FormCreate();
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
  Buffer.reset();
  BufferSize = 0;
}

void TForm1::Button1Click() {
  // The old data goes first, so a cancelled or failed Open leaves none.
  Buffer.reset();
  BufferSize = 0;
  OpenDialog1->SetFilter(QString::fromLatin1(kFileFilter));
  if (!OpenDialog1->Execute()) return;

  viewer::LoadedBlock loaded = viewer::LoadFile(
      CorePath(OpenDialog1->FileName()),
      [this](std::uint32_t size) { ScrollBar1->SetMax(viewer::CoarseMaximumFor(size)); },
      allocate_);
  Buffer = std::move(loaded.data);
  BufferSize = loaded.size;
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
    viewer::RenderFrame({Buffer.get(), BufferSize, Offset, RowWidth, ScrollBar2->Position()}, rows);
  } catch (...) {
    // A drawing that fails stops where it is; what is drawn is still shown.
  }
  Image1->Refresh();
}
