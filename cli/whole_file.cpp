#include "whole_file.hpp"

#include "base/error.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace pf::cli {
namespace {

[[noreturn]] void fail(const std::filesystem::path& path, const std::string& reason) {
  throw UserError("Cannot write " + path.string() + ": " + reason + ".");
}

// Owns the temporary file until it has been renamed into place.
class TempFile {
public:
  explicit TempFile(const std::filesystem::path& target) {
    std::string pattern = target.string() + ".tmp-XXXXXX";
    fd_ = mkstemp(pattern.data());
    if (fd_ < 0) fail(target, std::strerror(errno));
    path_ = pattern;
  }
  ~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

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

} // namespace

void writeFileWhole(const std::filesystem::path& path, std::string_view bytes) {
  TempFile tmp(path);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(tmp.fd(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(path, std::strerror(errno));
    }
    done += static_cast<std::size_t>(n);
  }
  // The file gets the usual mode of a new file (mkstemp makes it private to the owner).
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(tmp.fd(), 0666 & ~mask) != 0) fail(path, std::strerror(errno));
  if (::fsync(tmp.fd()) != 0) fail(path, std::strerror(errno));
  if (!tmp.close()) fail(path, std::strerror(errno));
  if (std::rename(tmp.path().c_str(), path.c_str()) != 0) fail(path, std::strerror(errno));
  tmp.released();
}

} // namespace pf::cli
