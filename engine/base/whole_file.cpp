#include "base/whole_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace pf {
namespace {

// Owns the temporary file until it has been renamed into place. Its name is hidden and starts with the
// target's, so a stray one is easy to recognise.
class TempFile {
public:
  explicit TempFile(const std::filesystem::path& target) {
    const std::filesystem::path dir = target.parent_path();
    std::string pattern = (dir / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
    fd_ = ::mkstemp(pattern.data());
    if (fd_ >= 0) path_ = pattern;
  }
  ~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  bool opened() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  // Closes the descriptor, reporting a failed close (the last chance to hear of a lost write).
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }
  void released() { path_.clear(); }

private:
  int fd_ = -1;
  std::string path_;
};

std::string reason(int err) {
  return std::strerror(err);
}

} // namespace

std::optional<std::string> tryWriteFileWhole(const std::filesystem::path& path, std::string_view bytes) {
  TempFile tmp(path);
  if (!tmp.opened()) return reason(errno);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(tmp.fd(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return reason(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  // The file gets the usual mode of a new file (mkstemp makes it private to the owner).
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(tmp.fd(), 0666 & ~mask) != 0) return reason(errno);
  if (::fsync(tmp.fd()) != 0) return reason(errno);
  if (!tmp.close()) return reason(errno);
  if (std::rename(tmp.path().c_str(), path.c_str()) != 0) return reason(errno);
  tmp.released();
  return std::nullopt;
}

} // namespace pf
