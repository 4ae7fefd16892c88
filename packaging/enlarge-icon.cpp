// Enlarges the program's icon by a whole factor: every pixel becomes a block
// of factor x factor pixels of the same colour, with no smoothing, so the
// larger theme sizes stay as crisp as the 32 x 32 original and keep its
// palette.
#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace {

QImage Enlarged(const QImage& original, int factor) {
  QImage enlarged(original.width() * factor, original.height() * factor, original.format());
  enlarged.setColorTable(original.colorTable());
  const bool indexed = !original.colorTable().isEmpty();
  for (int y = 0; y < enlarged.height(); ++y) {
    for (int x = 0; x < enlarged.width(); ++x) {
      const int fromX = x / factor;
      const int fromY = y / factor;
      enlarged.setPixel(x, y, indexed ? static_cast<uint>(original.pixelIndex(fromX, fromY))
                                      : original.pixel(fromX, fromY));
    }
  }
  return enlarged;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: enlarge-icon ORIGINAL.png FACTOR ENLARGED.png\n");
    return 2;
  }
  const QImage original(QString::fromLocal8Bit(argv[1]));
  const int factor = std::atoi(argv[2]);
  if (original.isNull() || factor < 1) {
    std::fprintf(stderr, "enlarge-icon: cannot enlarge %s by %s\n", argv[1], argv[2]);
    return 1;
  }
  if (!Enlarged(original, factor).save(QString::fromLocal8Bit(argv[3]), "PNG")) {
    std::fprintf(stderr, "enlarge-icon: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
