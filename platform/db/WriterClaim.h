// The claim of one long writer (a run writing its results) on a database file.
#pragma once

#include <memory>
#include <string>
#include <utility>

namespace kelvo::db {

// A claim on a database file by one long writer (a run writing its results):
// while it is held, a second claim on the same file, from this process or
// another and by whatever name (a link, a second path to its folder), is
// refused at once, and so is a replacement of the file. A batch
// claim (one claim for all the runs of a batch) lets the runs of this process
// claim the file under it.
class WriterClaim {
 public:
  enum class Scope { Run, Batch };
  // Why a claim was refused: in words, and whether it was another run's
  // claim that holds the file (a run of this program or of another that is
  // writing it), not the claim's own reason (its lock file, a link, the
  // name changed, another program that holds the file, a replacement).
  struct Refusal {
    std::string why;
    bool byAnotherRun = false;
    // Who that run is, where the system tells it (a run of another
    // program: "the program 'kelvo', process 42, of the user 'ann'", with
    // the owner of the file's lock file when that is another user, after
    // "; "); "" when nothing is told.
    std::string whose{};
  };
  // Claims the file; nullptr with `refusal` set when another claim holds
  // it, the lock file cannot be made, a symbolic link of another user
  // stands at its name (which is not followed), or another file or a link
  // took its name while it was being claimed. A claim of this process's
  // own batch holds the file for the runs of the batch, which claim it
  // under it.
  static std::unique_ptr<WriterClaim> TryClaim(const std::string& path, Refusal& refusal,
                                               Scope scope = Scope::Run);
  // The same with the refusal's words alone.
  static std::unique_ptr<WriterClaim> TryClaim(const std::string& path, std::string& why,
                                               Scope scope = Scope::Run);
  ~WriterClaim();
  WriterClaim(const WriterClaim&) = delete;
  WriterClaim& operator=(const WriterClaim&) = delete;

  // True while another claim holds the file (a quick check; the answer may
  // change at once).
  static bool IsClaimed(const std::string& path);

 private:
  explicit WriterClaim(std::string key) : key_(std::move(key)) {}
  std::string key_;
};

// The lock file that marks a database file open and claimed.
std::string WriterClaimPathOf(const std::string& path);

// The refusal of the file `path` that another program holds: "The file
// '<path>' is in use by another program (the program 'kelvo', process 42, of
// the user 'ann').", naming the program where the system tells it (found
// among the files open in the processes this user may look at, of the file
// the walk of the path finds: never of a file another user's link leads
// to), else without the brackets.
std::string HeldByAnotherProgramText(const std::string& path);

// The owner of that lock file when it is another user than the one running
// the program: "its lock file '<lock>' belongs to the user '<name>'"; ""
// when it is this user's or there is none. A refusal of a run names it, so
// that the user knows whom to ask or what to remove.
std::string LockFileOwnerText(const std::string& path);

}  // namespace kelvo::db
