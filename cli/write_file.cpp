/*
 * Writes to a temporary file beside the target, sets its permissions, flushes it and renames it
 * over the target. TempFile owns the descriptor and the name meanwhile, so a step that throws is
 * cleaned up by its destructor until keep is called after the rename.
 */
#include "write_file.hpp"

#include "base/error.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace pf::cli {
namespace {

// Closes the descriptor and removes the temporary file unless the write was completed.
class TempFile {
public:
  explicit TempFile(std::string pattern) : path_(std::move(pattern)) { fd_ = mkstemp(path_.data()); }
  ~TempFile() {
    if (fd_ >= 0) close(fd_);
    if (!kept_) std::remove(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  bool closeFile() {
    int rc = close(fd_);
    // Cleared even when close fails, so the destructor does not close the same number a second
    // time.
    fd_ = -1;
    return rc == 0;
  }
  void keep() { kept_ = true; }

private:
  std::string path_;
  int fd_ = -1;
  bool kept_ = false;
};

[[noreturn]] void fail(const std::string& path, int err) {
  throw UserError("Cannot write " + path + ": " + std::strerror(err) + ".");
}

} // namespace

void writeFileWhole(const std::string& path, const std::string& bytes) {
  namespace fs = std::filesystem;
  fs::path target(path);
  if (target.filename().empty()) throw UserError("Cannot write " + path + ": it names a folder, not a file.");
  // The same folder keeps both names on one file system, which rename needs; a bare name such as
  // out.pdf uses ".".
  fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  TempFile tmp((dir / ("." + target.filename().string() + ".XXXXXX")).string());
  if (tmp.fd() < 0) fail(path, errno);
  size_t done = 0;
  while (done < bytes.size()) {
    // write may take only part: with 10 bytes and a first return of 4, the next call starts at
    // byte 4 with 6 left.
    ssize_t n = write(tmp.fd(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail(path, n < 0 ? errno : EIO);
    done += static_cast<size_t>(n);
  }
  // A replaced file keeps its permissions; a new one gets the usual ones rather than mkstemp's owner-only.
  struct stat old {};
  mode_t mode;
  if (stat(path.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    // umask can only be read by setting it, so the old value goes straight back; a mask of 022
    // gives 0644.
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (fchmod(tmp.fd(), mode) != 0) fail(path, errno);
  if (fsync(tmp.fd()) != 0) fail(path, errno);
  if (!tmp.closeFile()) fail(path, errno);
  if (std::rename(tmp.path().c_str(), path.c_str()) != 0) fail(path, errno);
  tmp.keep();
}

} // namespace pf::cli
