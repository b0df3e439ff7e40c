// Build helper: writes the program icon as PNG files of the freedesktop icon
// sizes, <dir>/<n>x<n>/apps/zerevuviv.png, for the installation.
#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

#include "frame/ButtonPictures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zerevuviv-write-icons DIR\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  const QString dir = QString::fromLocal8Bit(argv[1]);
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    const QString sub = QString("%1x%1/apps").arg(size);
    if (!QDir(dir).mkpath(sub)) return 1;
    if (!zerevuviv::ProgramIconImage(size).save(dir + "/" + sub + "/zerevuviv.png")) return 1;
  }
  return 0;
}
