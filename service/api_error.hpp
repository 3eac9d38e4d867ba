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

// The 401 of a missing, expired or revoked access token; the app then refreshes or signs out.
inline constexpr const char* SESSION_EXPIRED = "Your session has expired; please sign in again.";

} // namespace pf::service
