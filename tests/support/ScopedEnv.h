// Test helper: environment variables changed for one test and put back as
// they were, whatever the test's outcome; and the environment in which no
// text editor is found for a report.
#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace kelvo::test {

// Each variable set or unset through the object gets back its old value (or
// is unset again) when the object ends.
class ScopedEnv {
 public:
  ScopedEnv() = default;
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }

  void Set(const std::string& name, const std::string& value) {
    Save(name);
    setenv(name.c_str(), value.c_str(), 1);
  }
  void Unset(const std::string& name) {
    Save(name);
    unsetenv(name.c_str());
  }

 private:
  void Save(const std::string& name) {
    if (saved_.contains(name)) return;
    const char* value = std::getenv(name.c_str());
    saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
  }

  std::map<std::string, std::optional<std::string>> saved_;
};

// No text editor to be found: $VISUAL and $EDITOR unset and PATH a folder
// without a desktop opener. The test may set $VISUAL or $EDITOR afterwards;
// they too are put back.
class NoTextEditor : public ScopedEnv {
 public:
  explicit NoTextEditor(const std::string& path) {
    Unset("VISUAL");
    Unset("EDITOR");
    Set("PATH", path);
  }
};

}  // namespace kelvo::test
