#include "base/error.hpp"
// UserError is header-only; this unit keeps the base layer a real library from its first day.
