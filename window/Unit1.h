// The viewer's one window: its controls, the state of the view, and one
// method for each event of the controls.
#pragma once

#include <cstdint>

#include "Controls.h"
#include "Picture.h"
#include "Loading.h"
#include "PixelReadout.h"
#include "ReadProgressDialog.h"
#include "TForm.h"
#include "TOpenDialog.h"

class TForm1 : public TForm {
 public:
  explicit TForm1(QWidget* parent = nullptr);

  // The controls, created from the stored layout and owned by the window.
  TImage* Image1;
  TButton* Button1;
  TOpenDialog* OpenDialog1;
  TButton* Button2;
  TLabel* Label1;
  TScrollBar* ScrollBar1;
  TEdit* Edit1;
  TScrollBar* ScrollBar2;

  void FormCreate();
  void Button1Click();       // Open
  void Button2Click();       // Draw
  void ScrollBar1Change();   // coarse move
  void ScrollBar2Change();   // fine move
  void Edit1Exit();          // width commit

  // What the view holds, for tests to look at.
  const std::uint8_t* LoadedData() const { return Buffer.get(); }
  std::uint32_t LoadedSize() const { return BufferSize; }
  std::uint32_t ViewOffset() const { return Offset; }
  std::int32_t ViewRowWidth() const { return RowWidth; }

  // Lets a test refuse the memory that Open asks for.
  void SetBlockAllocatorForTesting(viewer::BlockAllocator allocate) { allocate_ = allocate; }
  // Lets a test make the read slow: the clock of Open's progress, read as the
  // read starts and after each piece of it.
  void SetLoadClockForTesting(ReadProgressDialog::Clock clock) { loadClock_ = std::move(clock); }

 protected:
  // One local file dropped on the window is opened as Open opens it.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // Closing the window during a load stops the read, as Cancel does; the
  // window closes once the Open is over.
  void closeEvent(QCloseEvent* event) override;

 private:
  void DrawPicture();
  // Open once it has a path: drops the old data, then loads the file under
  // the busy cursor with the window painted first and the progress shown
  // when the read takes long; a close asked for during the read is carried
  // out once it is over.
  void OpenFile(const QString& path);
  void ReleaseData();
  void OpenDroppedFile(const QString& path);
  // What the picture shows at a pixel, in words.
  QString PixelReadout(QPoint pixel) const;

  viewer::DataBlock Buffer;     // the loaded file, or none
  std::uint32_t BufferSize = 0; // 0 exactly when there is no Buffer
  std::uint32_t Offset = 0;     // coarse start, in bytes
  std::int32_t RowWidth = 0;    // words per picture row
  viewer::DrawnColumns drawn_;  // which redraw wrote each column of the picture

  viewer::BlockAllocator allocate_ = viewer::AllocateBlock;
  ReadProgressDialog::Clock loadClock_;
  bool loading_ = false;
  bool closeAsked_ = false;  // during the load
};
