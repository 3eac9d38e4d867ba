#pragma once
// A refusal that the client reads: the HTTP status and the sentence sent as {"err": ...}.
#include <stdexcept>
#include <string>

namespace pf::service {

class ApiError : public std::runtime_error {
public:
  ApiError(int status, const std::string& err) : std::runtime_error(err), status_(status) {}
  int status() const { return status_; }

private:
  int status_;
};

} // namespace pf::service
