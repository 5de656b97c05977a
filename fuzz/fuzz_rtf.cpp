// Fuzz target: the RTF reader of the help and documentation viewer.
#include <QByteArray>
#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

#include "platform/qt/RtfReader.h"

// Sets up Qt once, before the first input; the static application outlives the calls below, whose
// text documents need it for fonts.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Must precede the constructor, which picks the platform plugin; offscreen needs no display.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QGuiApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  // A new document per call keeps one input's content out of the next.
  QTextDocument doc;
  kelvo::qt::ReadRtf(bytes, doc);
  kelvo::qt::LooksLikeRtf(bytes);
  return 0;
}
