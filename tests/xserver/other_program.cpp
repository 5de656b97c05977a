// Another program for the tests that run under an X server with a window
// manager: one window with a text box, captioned by its first argument. Each
// key the box receives is appended at once, as one line holding the key's
// text, to the file named by its second argument. Once the window is shown
// on the screen its X window id is printed on a line of its own.
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace {

class KeyLog : public QObject {
 public:
  explicit KeyLog(const QString& path) : file_(path) {
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const QString text = static_cast<QKeyEvent*>(event)->text();
      file_.write((text == " " ? QStringLiteral("space") : text).toUtf8() + '\n');
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QFile file_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s CAPTION KEY_LOG_FILE\n", argv[0]);
    return 2;
  }
  QWidget window;
  window.setWindowTitle(QString::fromLocal8Bit(argv[1]));
  auto* box = new QLineEdit(&window);
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(box);
  KeyLog log(QString::fromLocal8Bit(argv[2]));
  box->installEventFilter(&log);
  window.resize(400, 120);
  window.move(700, 600);
  window.show();
  box->setFocus();
  // The id once the window is on the screen.
  QTimer shown;
  QObject::connect(&shown, &QTimer::timeout, [&] {
    if (!window.windowHandle() || !window.windowHandle()->isExposed()) return;
    shown.stop();
    std::printf("%llu\n", static_cast<unsigned long long>(window.winId()));
    std::fflush(stdout);
  });
  shown.start(10);
  return app.exec();
}
