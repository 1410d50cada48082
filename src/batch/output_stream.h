// Text written piece by piece as it is made: to standard output at once, or to a file under a
// temporary name that is renamed into place by finish() (a run that fails before leaves
// neither a half-written file nor a changed one).
#pragma once

#include <memory>
#include <string>

namespace saku {
class ReplacingFile;
}

namespace saku::batch {

class OutputStream {
 public:
  explicit OutputStream(const std::string& outputPath);  // "" = standard output
  ~OutputStream();
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  // Throws BatchError (status 1) when standard output cannot be written.
  void write(const std::string& text);
  // Flushes standard output, or puts the file in place; throws BatchError (status 1) naming
  // the file when it cannot be written.
  void finish();

 private:
  std::string path_;
  std::unique_ptr<ReplacingFile> file_;
};

}  // namespace saku::batch
