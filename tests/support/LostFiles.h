// A window's data file taken from its name while the window shows it, as
// another program takes it: the moments of a window's command at which it
// happens (another file put at the name before the command is pressed or
// while it writes, or the file moved away before it), the taking itself
// (the user's file moved aside to "<name>.mine"), and the words the window
// says it with.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QWidget>

#include <filesystem>
#include <string>

namespace kelvo::test {

enum class LostAt { BeforeCommand, WhileWriting, Removed };

struct LostMoment {
  const char* what;
  LostAt at;
};

// Each moment once, named for a window's Import... command.
inline constexpr LostMoment kImportMoments[] = {
    {"replaced before Import...", LostAt::BeforeCommand},
    {"replaced while the import writes", LostAt::WhileWriting},
    {"removed before Import...", LostAt::Removed},
};

// For as long as it lives, takes `mine` from its name at the moment `at`:
// at once, or (WhileWriting) as the caption of `window` becomes `caption`.
// The user's file is moved to `mine` + ".mine", and a copy of `theirs` is
// put at the name unless the file is Removed.
class NameTaken {
 public:
  NameTaken(QWidget* window, LostAt at, const std::string& mine, const std::string& theirs,
            const QString& caption)
      : at_(at), mine_(mine), theirs_(theirs) {
    if (at != LostAt::WhileWriting) {
      Take();
      return;
    }
    watch_ = QObject::connect(window, &QWidget::windowTitleChanged, [this, caption](const QString& t) {
      if (t == caption && !taken_) Take();
    });
  }
  ~NameTaken() { QObject::disconnect(watch_); }
  NameTaken(const NameTaken&) = delete;
  NameTaken& operator=(const NameTaken&) = delete;

 private:
  void Take() {
    taken_ = true;
    std::filesystem::rename(mine_, mine_ + ".mine");
    if (at_ != LostAt::Removed) std::filesystem::copy_file(theirs_, mine_);
  }
  LostAt at_;
  std::string mine_, theirs_;
  QMetaObject::Connection watch_;
  bool taken_ = false;
};

// What a window says once it let go of its file `path` of the kind `noun`
// ("soil"): replaced by another, or gone from its name.
inline std::string ReplacedWords(const std::string& noun, const std::string& path) {
  return "The " + noun + " file '" + path +
         "' was replaced since this window opened it: the window now shows the file at that "
         "name.";
}
inline std::string GoneWords(const std::string& noun, const std::string& path) {
  return "The " + noun + " file '" + path +
         "' is no longer at its name: it was removed or moved since this window opened it, and "
         "the window no longer shows it.";
}

}  // namespace kelvo::test
